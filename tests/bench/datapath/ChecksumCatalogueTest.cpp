/*
 * Tests the checksum catalogue: looking kinds up by name or numbered mode, computing each kind's
 * value, appending it in a chosen byte order, and checking received frames whose tail is the
 * checksum. The helpers append through ChecksumCatalogue::append into a buffer grown by four bytes
 * and trimmed to the length it returns.
 */
#include "bench/datapath/ChecksumCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

const ChecksumKind& kind(std::string_view name) {
    const ChecksumKind* found = ChecksumCatalogue::find(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

// The payload followed by its checksum in the choice's order.
Bytes withChecksum(const ChecksumChoice& choice, Bytes payload) {
    // Four spare bytes cover the widest kind, crc32. append is given the payload length and
    // returns the length with the checksum added, which the second resize keeps.
    const int len = static_cast<int>(payload.size());
    payload.resize(payload.size() + 4);
    payload.resize(
        static_cast<std::size_t>(ChecksumCatalogue::append(choice, payload.data(), len)));
    return payload;
}

} // namespace

// The standard check input "123456789": each kind's value, and the bytes appended in its usual
// order.
TEST(ChecksumCatalogueTest, CheckValuesInTheUsualByteOrder) {
    const struct {
        std::string_view name;
        std::uint32_t value;
        Bytes appended;
    } cases[] = {
        {"neg-sum", 0x23, {0x23}},
        {"pos-sum", 0xDD, {0xDD}},
        {"fixed", 0x5A, {0x5A}},
        {"xor", 0x31, {0x31}},
        {"crc8", 0xF4, {0xF4}},
        {"crc16-modbus", 0x4B37, {0x37, 0x4B}},
        {"crc16-ccitt-false", 0x29B1, {0x29, 0xB1}},
        {"crc16-xmodem", 0x31C3, {0x31, 0xC3}},
        {"crc32", 0xCBF43926, {0x26, 0x39, 0xF4, 0xCB}},
    };
    const Bytes input = bytesOf("123456789");
    for (const auto& c : cases) {
        const ChecksumKind& k = kind(c.name);
        // 0x5A is passed to every kind, and the fixed kind returns it as its value.
        EXPECT_EQ(k.compute(input, 0x5A), c.value) << c.name;
        EXPECT_EQ(k.width, static_cast<int>(c.appended.size())) << c.name;
        const Bytes frame = withChecksum(ChecksumCatalogue::choice(k, 0x5A), input);
        // The checksum follows the nine input bytes: Modbus and crc32 put the low byte first,
        // while the other CRC-16s put the high byte first.
        EXPECT_EQ(Bytes(frame.begin() + 9, frame.end()), c.appended) << c.name;
    }
}

TEST(ChecksumCatalogueTest, ModbusRequestAndChangedByteOrder) {
    const Bytes request{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    ChecksumChoice modbus = ChecksumCatalogue::choice(kind("crc16-modbus"));
    EXPECT_EQ(withChecksum(modbus, request),
              (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
    // Changing the order in the choice swaps the CRC bytes but not their value.
    modbus.order = ChecksumByteOrder::HighFirst;
    EXPECT_EQ(withChecksum(modbus, request),
              (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xCD, 0xC5}));

    ChecksumChoice crc32 = ChecksumCatalogue::choice(kind("crc32"));
    crc32.order = ChecksumByteOrder::HighFirst;
    const Bytes frame = withChecksum(crc32, bytesOf("123456789"));
    EXPECT_EQ(Bytes(frame.begin() + 9, frame.end()), (Bytes{0xCB, 0xF4, 0x39, 0x26}));
}

TEST(ChecksumCatalogueTest, NamesAndOriginalModesLeadBackToTheirKinds) {
    for (const ChecksumKind& k : ChecksumCatalogue::kinds())
        EXPECT_EQ(ChecksumCatalogue::find(k.name), &k);
    EXPECT_EQ(ChecksumCatalogue::find("crc16"), nullptr);
    EXPECT_EQ(ChecksumCatalogue::find(""), nullptr);

    EXPECT_EQ(ChecksumCatalogue::forMode(0).name, "neg-sum");
    EXPECT_EQ(ChecksumCatalogue::forMode(1).name, "pos-sum");
    EXPECT_EQ(ChecksumCatalogue::forMode(2).name, "fixed");
    EXPECT_EQ(ChecksumCatalogue::forMode(7).name, "pos-sum"); // any other value: the sum

    // Order names round-trip, and an unknown name gives no order rather than a default.
    for (ChecksumByteOrder order : {ChecksumByteOrder::LowFirst, ChecksumByteOrder::HighFirst})
        EXPECT_EQ(ChecksumCatalogue::orderFromName(ChecksumCatalogue::orderName(order)), order);
    EXPECT_EQ(ChecksumCatalogue::orderFromName("big"), std::nullopt);
}

// A received frame matches when its last bytes are the checksum of the rest; one changed bit
// anywhere (the fixed byte: in the byte itself) or the other byte order is a mismatch.
TEST(ChecksumCatalogueTest, FrameCheckFindsCorruptedFrames) {
    const Bytes payload = bytesOf("\x01\x03\x02\x00\x7B hello");
    for (const ChecksumKind& k : ChecksumCatalogue::kinds()) {
        const ChecksumChoice choice = ChecksumCatalogue::choice(k);
        const Bytes good = withChecksum(choice, payload);
        EXPECT_TRUE(ChecksumCatalogue::frameMatches(choice, good)) << k.name;

        // For the fixed kind only its own byte is flipped, because its value does not depend on
        // the payload.
        const std::size_t first = k.name == "fixed" ? good.size() - 1 : 0;
        for (std::size_t i = first; i < good.size(); ++i) {
            Bytes bad = good;
            bad[i] ^= 0x10;
            EXPECT_FALSE(ChecksumCatalogue::frameMatches(choice, bad)) << k.name << " byte " << i;
        }
        // Single-byte kinds have no byte order to swap.
        if (k.width > 1) {
            ChecksumChoice swapped = choice;
            swapped.order = k.defaultOrder == ChecksumByteOrder::LowFirst
                                ? ChecksumByteOrder::HighFirst
                                : ChecksumByteOrder::LowFirst;
            EXPECT_FALSE(ChecksumCatalogue::frameMatches(swapped, good)) << k.name;
        }
        // Nothing but a checksum's worth of bytes (an empty payload's checksum) is no frame to
        // check.
        const Bytes bare = withChecksum(choice, {});
        EXPECT_FALSE(ChecksumCatalogue::frameMatches(choice, bare)) << k.name;
        EXPECT_FALSE(ChecksumCatalogue::frameMatches(choice, {})) << k.name;
    }
}
