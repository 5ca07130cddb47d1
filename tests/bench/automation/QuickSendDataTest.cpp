// The bytes a quick-send button puts on the wire, the stored form of buttons and reply rows,
// and the send history's browsing.
#include "bench/automation/AutoReplyRule.h"
#include "bench/automation/QuickSendData.h"
#include "bench/automation/SendHistory.h"

#include <gtest/gtest.h>

namespace {

std::string hexOf(const ParsedBytes& parsed) {
    return parsed.ok() ? EscapedBytes::toHex(parsed.bytes) : "error: " + parsed.error;
}

TEST(QuickSendDataTest, BytesOfEachKind) {
    struct Case {
        QuickSendData data;
        std::string wire;
    };
    const Case cases[] = {
        {{"A\\x00\\t\\\\", false, QuickSendLineEnd::None, ""}, "41 00 09 5C"},
        {{"AT", false, QuickSendLineEnd::CrLf, ""}, "41 54 0D 0A"},
        {{"01 0203", true, QuickSendLineEnd::Lf, ""}, "01 02 03 0A"},
        {{"", false, QuickSendLineEnd::Cr, ""}, "0D"},
        // Modbus RTU: read one holding register of device 1; the CRC goes low byte first.
        {{"01 03 00 00 00 01", true, QuickSendLineEnd::None, "crc16-modbus"},
         "01 03 00 00 00 01 84 0A"},
        // The checksum covers the data, the line end follows it.
        {{"01 03 00 00 00 01", true, QuickSendLineEnd::Cr, "crc16-modbus"},
         "01 03 00 00 00 01 84 0A 0D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexOf(c.data.bytes()), c.wire) << c.data.data;
}

TEST(QuickSendDataTest, RefusesWhatCannotBeSent) {
    EXPECT_FALSE((QuickSendData{"0g", true, QuickSendLineEnd::None, ""}.bytes().ok()));
    EXPECT_FALSE((QuickSendData{"\\q", false, QuickSendLineEnd::None, ""}.bytes().ok()));
    EXPECT_FALSE((QuickSendData{"01", true, QuickSendLineEnd::None, "no-such-sum"}.bytes().ok()));
}

TEST(QuickSendDataTest, StoredFormsReadBack) {
    const QuickSendButton button{"Ask | 50%", {"AT|\\r\n", false, QuickSendLineEnd::CrLf, "xor"}};
    EXPECT_EQ(QuickSendButton::fromStored(button.stored()), button);
    // One line of the settings file, whatever the name and data hold.
    EXPECT_EQ(button.stored().find_first_of("\r\n"), std::string::npos);

    AutoReplyRule rule;
    rule.kind = ReplyPatternKind::Regex;
    rule.pattern = "^T=\\d+";
    rule.reply = {"06", true, QuickSendLineEnd::None, ""};
    rule.delayMs = 15;
    const AutoReplyRule back = AutoReplyRule::fromStored(rule.stored());
    EXPECT_EQ(back.stored(), rule.stored());

    // A row whose pattern this version cannot use comes back switched off.
    rule.pattern = "(";
    EXPECT_FALSE(AutoReplyRule::fromStored(rule.stored()).on);
}

TEST(SendHistoryTest, BrowsesBackAndReturnsToTheDraft) {
    SendHistory history;
    for (const char* text : {"one", "two", "two", "three"})
        history.add({text, false});
    EXPECT_EQ(history.entries().size(), 3u); // the repeat is kept once

    const SendHistoryEntry draft{"typing", false};
    EXPECT_EQ(history.older(draft)->text, "three");
    EXPECT_EQ(history.older(draft)->text, "two");
    EXPECT_EQ(history.older(draft)->text, "one");
    EXPECT_FALSE(history.older(draft));
    EXPECT_EQ(history.newer()->text, "two");
    EXPECT_EQ(history.newer()->text, "three");
    EXPECT_EQ(history.newer()->text, "typing");
    EXPECT_FALSE(history.newer());
}

TEST(SendHistoryTest, KeepsTheNewestFifty) {
    SendHistory history;
    for (int i = 0; i < 60; ++i)
        history.add({std::to_string(i), false});
    ASSERT_EQ(history.entries().size(), SendHistory::Capacity);
    EXPECT_EQ(history.entries().front().text, "10");
    EXPECT_EQ(history.entries().back().text, "59");
}

} // namespace
