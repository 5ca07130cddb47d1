// The trace file's lines, its rotation and its failures, and the counters' byte amounts.
#include "redirector/monitor/ByteAmount.h"
#include "redirector/monitor/TraceFormat.h"
#include "redirector/monitor/TraceWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>
#include <vector>

namespace {

using TraceFormat::Direction;

// Has the length timestamp() must produce; the check at 400 compares against it.
const std::string Time = "2026-12-13T12:00:00.123";

// Each line shows the offset as four hex digits, then up to 16 bytes in hex, then the bytes as
// text with unprintable ones shown as dots. So 18 bytes make two lines, the second at offset 0010
// (16), and an empty block makes no line at all.
TEST(TraceFormat, BlocksBecomeLinesOfSixteenBytesWithOffsetHexAndText) {
    const struct {
        Direction direction;
        std::string bytes;
        std::string lines;
    } cases[] = {
        {Direction::SerialToNetwork, "ABC\r\n", Time + " S>N 0000 41 42 43 0D 0A |ABC..|\n"},
        {Direction::NetworkToSerial, std::string("\x00\x7F\xFF~ ", 5),
         Time + " N>S 0000 00 7F FF 7E 20 |...~ |\n"},
        {Direction::SerialToNetwork, "0123456789abcdefXY",
         Time + " S>N 0000 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 |0123456789abcdef|\n" +
             Time + " S>N 0010 58 59 |XY|\n"},
        {Direction::SerialToNetwork, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(TraceFormat::dataLines(Time, c.direction, c.bytes.data(), c.bytes.size()),
                  c.lines);
    }
}

TEST(TraceFormat, EventStaysOneLineAndTimeHasMilliseconds) {
    // CR and LF each become a space, which keeps the event on one line.
    EXPECT_EQ(TraceFormat::eventLine(Time, "Bad\r\nthing"), Time + " --- Bad  thing\n");
    const std::string stamp = TraceFormat::timestamp(std::chrono::system_clock::now());
    EXPECT_EQ(stamp.size(), Time.size());
    // Index 10 separates the date from the time, and index 19 comes before the three millisecond
    // digits.
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[19], '.');
}

// Amounts are rounded to at most three figures. 9949 becomes 9.9 kB and 999499 stays 999 kB, but
// 999500 rounds to 1000 kB and so moves up to 1.0 MB.
TEST(ByteAmount, ReadsAsPeopleWriteIt) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0 B"},         {999, "999 B"},      {1000, "1.0 kB"},
        {9949, "9.9 kB"},   {340000, "340 kB"},  {999499, "999 kB"},
        {999500, "1.0 MB"}, {1234567, "1.2 MB"}, {3400000000, "3.4 GB"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(byteAmount(bytes), text) << bytes;
}

class TraceWriterTest : public TempDirTest {
protected:
    QByteArray read(const QString& name) {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::vector<std::string> m_failures;
    // Collects each reported reason so the tests can count the reports and read them.
    TraceWriter::Failure failure() {
        return [this](const std::string& reason) { m_failures.push_back(reason); };
    }
};

// The limit is 10 bytes and each line is 5 bytes. aaaa and bbbb fill t.txt, so cccc moves that
// file to t.txt.1 and starts a new one. cccc and dddd then fill it, so eeee replaces t.txt.1 with
// them and leaves only eeee in t.txt.
TEST_F(TraceWriterTest, PastTheLimitTheFileBecomesDotOneAndOnlyOneOldFileIsKept) {
    const std::string file = path(QStringLiteral("t.txt")).toStdString();
    TraceWriter writer(file, failure(), 10);
    for (const char* lines : {"aaaa\n", "bbbb\n", "cccc\n", "dddd\n", "eeee\n"})
        writer.append(lines);
    EXPECT_EQ(read(QStringLiteral("t.txt")), "eeee\n");
    EXPECT_EQ(read(QStringLiteral("t.txt.1")), "cccc\ndddd\n");
    EXPECT_TRUE(m_failures.empty());
}

// The first append fails and names the path. The second is dropped without another report, and
// failed() stays true.
TEST_F(TraceWriterTest, UnwritablePathIsToldOnceAndLaterLinesAreDropped) {
    TraceWriter writer(path(QStringLiteral("no/such/folder/t.txt")).toStdString(), failure());
    writer.append("one\n");
    writer.append("two\n");
    ASSERT_EQ(m_failures.size(), 1u);
    EXPECT_NE(m_failures[0].find("no/such/folder/t.txt"), std::string::npos) << m_failures[0];
    EXPECT_TRUE(writer.failed());
}

} // namespace
