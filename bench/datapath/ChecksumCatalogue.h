#pragma once

// The checksums a pane appends to each send group and checks on received frames: the byte sums
// and the fixed byte the bench has always offered, and the sums and CRCs devices commonly use.
// Each has a name that the settings file stores (it never changes), a name for the append list,
// a width in bytes and the byte order it is usually sent in; the order of a multi-byte checksum
// can be changed. Pure functions on the caller's bytes: any thread may call them.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

enum class ChecksumByteOrder { LowFirst, HighFirst };

struct ChecksumKind {
    std::string_view name;        // stored in the settings file
    std::string_view displayName; // shown in the append list
    int width;                    // bytes appended: 1, 2 or 4
    ChecksumByteOrder defaultOrder;
    // The checksum of `data`; `fixedByte` is the fixed byte's value and is ignored by the rest.
    std::uint32_t (*compute)(std::span<const std::uint8_t> data, std::uint8_t fixedByte);
};

// What a pane appends or checks: a kind from the catalogue, its byte order, the fixed byte.
struct ChecksumChoice {
    const ChecksumKind* kind = nullptr;
    ChecksumByteOrder order = ChecksumByteOrder::LowFirst;
    std::uint8_t fixedByte = 0x0D;
};

class ChecksumCatalogue {
public:
    // Every kind, in the append list's order; the first three are the bench's original modes.
    static std::span<const ChecksumKind> kinds();

    // The kind stored under `name`; nothing for a name the catalogue does not know.
    static const ChecksumKind* find(std::string_view name);

    // The kind of the original checksum modes: 0 the negative sum, 2 the fixed byte, any other
    // value the positive sum.
    static const ChecksumKind& forMode(int mode);

    // The kind at `position` of the append list, whose first three are the original modes; a
    // position the list lacks gives the positive sum, as the original modes did.
    static const ChecksumKind& atPosition(int position);
    // Its position in the append list.
    static int positionOf(const ChecksumKind& kind);

    // A choice of `kind` in its usual byte order.
    static ChecksumChoice choice(const ChecksumKind& kind, std::uint8_t fixedByte = 0x0D);

    // Stored names of the byte orders ("low-first", "high-first") and back.
    static std::string_view orderName(ChecksumByteOrder order);
    static std::optional<ChecksumByteOrder> orderFromName(std::string_view name);

    // Writes the checksum of buf[0, len) at buf[len] in the chosen order (the kind's width of
    // bytes; the caller leaves room for them). Returns the new length.
    static int append(const ChecksumChoice& choice, std::uint8_t* buf, int len);

    // True when the frame's last bytes are the checksum of the bytes before them. A frame with
    // no byte besides the checksum's never matches: it carries nothing to check.
    static bool frameMatches(const ChecksumChoice& choice, std::span<const std::uint8_t> frame);
};
