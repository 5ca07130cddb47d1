/*
 * Holds the table of checksum kinds and the functions that look kinds up, append a checksum to a
 * buffer and test a received frame. Each compute function returns its value in the low bits of a
 * 32-bit word. storeValue then writes the kind's width of bytes in the chosen order, so append and
 * frameMatches share one byte layout. All CRC kinds come from one template instantiated per model,
 * and each instantiation has its own lookup table built at compile time.
 */
#include "bench/datapath/ChecksumCatalogue.h"

#include <array>

namespace {

using Bytes = std::span<const std::uint8_t>;

// Sum modulo 256: the cast after each addition keeps only the low byte, so 0xFF + 0x02 gives 0x01.
std::uint8_t byteSum(Bytes data) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : data)
        sum = static_cast<std::uint8_t>(sum + b);
    return sum;
}

std::uint32_t negativeSum(Bytes data, std::uint8_t) {
    // Two's complement of the sum in one byte: data summing to 0x03 gives 0xFD, so the sum plus
    // the checksum is 0 modulo 256.
    return static_cast<std::uint8_t>(-byteSum(data));
}

std::uint32_t positiveSum(Bytes data, std::uint8_t) {
    return byteSum(data);
}

// The data is ignored; the checksum is the choice's fixed byte.
std::uint32_t fixedByteValue(Bytes, std::uint8_t fixedByte) {
    return fixedByte;
}

// XOR of all bytes; an empty span gives 0.
std::uint32_t xorOfBytes(Bytes data, std::uint8_t) {
    std::uint8_t x = 0;
    for (std::uint8_t b : data)
        x ^= b;
    return x;
}

// A CRC by its usual parameters. Reflected CRCs shift the register right (least significant bit
// first, as on a UART); the others shift it left.
struct CrcModel {
    int bits;
    std::uint32_t poly;
    std::uint32_t init;
    bool reflected;
    std::uint32_t xorOut;
};

// Mirrors the low `bits` bits, so reflect(0x01, 8) is 0x80; any bits above them are dropped.
constexpr std::uint32_t reflect(std::uint32_t value, int bits) {
    std::uint32_t out = 0;
    for (int i = 0; i < bits; ++i)
        if (value & (1u << i)) out |= 1u << (bits - 1 - i);
    return out;
}

constexpr std::uint32_t mask(int bits) {
    // A 32-bit width is special-cased because shifting 1u by 32 is undefined behaviour.
    return bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

// One byte's step of the register, for every byte value: the table that makes the CRC a lookup
// per byte.
constexpr std::array<std::uint32_t, 256> crcTable(CrcModel m) {
    std::array<std::uint32_t, 256> table{};
    // The register's highest bit, tested before each left shift to decide whether the polynomial
    // is XORed in.
    const std::uint32_t top = 1u << (m.bits - 1);
    // Right-shifting CRCs need the polynomial mirrored: 0x8005 over 16 bits becomes 0xA001.
    const std::uint32_t poly = reflect(m.poly, m.bits);
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r;
        if (m.reflected) {
            r = i;
            for (int k = 0; k < 8; ++k)
                r = (r & 1) ? (r >> 1) ^ poly : r >> 1;
        } else {
            // A left-shifting register holds the incoming byte in its top 8 bits, so i is moved up
            // by bits - 8 before its eight steps.
            r = i << (m.bits - 8);
            for (int k = 0; k < 8; ++k)
                r = (r & top) ? (r << 1) ^ m.poly : r << 1;
        }
        // Left shifts carry bits above the width, which the mask drops.
        table[i] = r & mask(m.bits);
    }
    return table;
}

template <CrcModel M> std::uint32_t crc(Bytes data, std::uint8_t) {
    // One table per model, computed during compilation because crcTable is constexpr and the model
    // is a template argument.
    static constexpr std::array<std::uint32_t, 256> table = crcTable(M);
    // A reflected register runs mirrored, so its start value is mirrored too; for the all-ones
    // start values of the reflected models below this changes nothing.
    std::uint32_t r = M.reflected ? reflect(M.init, M.bits) : M.init;
    if constexpr (M.reflected) {
        for (std::uint8_t b : data)
            r = (r >> 8) ^ table[(r ^ b) & 0xFF];
    } else {
        for (std::uint8_t b : data)
            r = ((r << 8) ^ table[((r >> (M.bits - 8)) ^ b) & 0xFF]) & mask(M.bits);
    }
    // The final XOR, then the mask. CRC-32 inverts all 32 bits here, while the other models leave
    // the value as it is.
    return (r ^ M.xorOut) & mask(M.bits);
}

// Fields in CrcModel's order: width, polynomial, start value, reflected, final XOR.
constexpr CrcModel Crc8{8, 0x07, 0x00, false, 0x00};
constexpr CrcModel Crc16Modbus{16, 0x8005, 0xFFFF, true, 0x0000};
constexpr CrcModel Crc16CcittFalse{16, 0x1021, 0xFFFF, false, 0x0000};
constexpr CrcModel Crc16Xmodem{16, 0x1021, 0x0000, false, 0x0000};
constexpr CrcModel Crc32{32, 0x04C11DB7, 0xFFFFFFFF, true, 0xFFFFFFFF};

using enum ChecksumByteOrder;

// The first three keep the index of the original checksum modes.
constexpr std::array<ChecksumKind, 9> Kinds{{
    {"neg-sum", "Negative sum", 1, LowFirst, negativeSum},
    {"pos-sum", "Positive sum", 1, LowFirst, positiveSum},
    {"fixed", "Fixed byte", 1, LowFirst, fixedByteValue},
    {"xor", "XOR (LRC)", 1, LowFirst, xorOfBytes},
    {"crc8", "CRC-8", 1, LowFirst, crc<Crc8>},
    {"crc16-modbus", "CRC-16/MODBUS", 2, LowFirst, crc<Crc16Modbus>},
    {"crc16-ccitt-false", "CRC-16/CCITT-FALSE", 2, HighFirst, crc<Crc16CcittFalse>},
    {"crc16-xmodem", "CRC-16/XMODEM", 2, HighFirst, crc<Crc16Xmodem>},
    {"crc32", "CRC-32", 4, LowFirst, crc<Crc32>},
}};

// Writes the low `width` bytes of value: 0x1234 at width 2 gives 34 12 low-first and 12 34
// high-first.
void storeValue(std::uint32_t value, int width, ChecksumByteOrder order, std::uint8_t* out) {
    for (int i = 0; i < width; ++i) {
        const int shift = 8 * (order == LowFirst ? i : width - 1 - i);
        out[i] = static_cast<std::uint8_t>(value >> shift);
    }
}

} // namespace

std::span<const ChecksumKind> ChecksumCatalogue::kinds() {
    return Kinds;
}

const ChecksumKind* ChecksumCatalogue::find(std::string_view name) {
    for (const ChecksumKind& kind : Kinds)
        if (kind.name == name) return &kind;
    return nullptr;
}

const ChecksumKind& ChecksumCatalogue::forMode(int mode) {
    // Mode 0 maps to index 0 and mode 2 to index 2; every other mode maps to index 1, the positive
    // sum.
    return Kinds[mode == 0 ? 0 : mode == 2 ? 2 : 1];
}

const ChecksumKind& ChecksumCatalogue::atPosition(int position) {
    // Positions out of range, negative ones included, fall back to index 1, the positive sum.
    if (position < 0 || position >= static_cast<int>(Kinds.size())) return Kinds[1];
    return Kinds[static_cast<std::size_t>(position)];
}

int ChecksumCatalogue::positionOf(const ChecksumKind& kind) {
    // Pointer difference from the table's start, so the kind must be an element of Kinds, such as
    // a reference returned by the lookups here.
    return static_cast<int>(&kind - Kinds.data());
}

ChecksumChoice ChecksumCatalogue::choice(const ChecksumKind& kind, std::uint8_t fixedByte) {
    // Uses the kind's default order; the caller may set a different order afterwards.
    return {&kind, kind.defaultOrder, fixedByte};
}

std::string_view ChecksumCatalogue::orderName(ChecksumByteOrder order) {
    return order == LowFirst ? "low-first" : "high-first";
}

std::optional<ChecksumByteOrder> ChecksumCatalogue::orderFromName(std::string_view name) {
    if (name == "low-first") return LowFirst;
    if (name == "high-first") return HighFirst;
    return std::nullopt;
}

int ChecksumCatalogue::append(const ChecksumChoice& choice, std::uint8_t* buf, int len) {
    // choice.kind is dereferenced unchecked, and a default ChecksumChoice leaves it null, so a
    // kind must be set first.
    const ChecksumKind& kind = *choice.kind;
    const std::uint32_t value =
        kind.compute(Bytes(buf, static_cast<std::size_t>(len)), choice.fixedByte);
    // The checksum covers buf[0, len) and lands directly after it, so buf needs room for len plus
    // the kind's width.
    storeValue(value, kind.width, choice.order, buf + len);
    return len + kind.width;
}

bool ChecksumCatalogue::frameMatches(const ChecksumChoice& choice, Bytes frame) {
    const ChecksumKind& kind = *choice.kind;
    const auto width = static_cast<std::size_t>(kind.width);
    // The check also keeps frame.first from being asked for more bytes than the frame has.
    if (frame.size() <= width) return false;
    const Bytes payload = frame.first(frame.size() - width);
    // Four bytes hold the widest checksum, CRC-32.
    std::array<std::uint8_t, 4> expected{};
    storeValue(kind.compute(payload, choice.fixedByte), kind.width, choice.order, expected.data());
    // The bytes are compared in the chosen order, so a CRC-16 sent high-first fails a low-first
    // check.
    for (std::size_t i = 0; i < width; ++i)
        if (frame[payload.size() + i] != expected[i]) return false;
    return true;
}
