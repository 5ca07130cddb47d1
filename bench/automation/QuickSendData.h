#pragma once

// What a quick-send button (or an automatic reply) sends: escaped text or hex bytes, then a
// checksum of the catalogue over those bytes, then a line end. The checksum comes before the
// line end, as framed protocols put it. Plain values; any thread may use them.

#include "bench/automation/EscapedBytes.h"

#include <string>
#include <vector>

enum class QuickSendLineEnd { None, Cr, Lf, CrLf };

struct QuickSendData {
    std::string data; // text with \r \n \t \\ \xHH escapes, or hex bytes when `hex`
    bool hex = false;
    QuickSendLineEnd lineEnd = QuickSendLineEnd::None;
    std::string checksum; // a catalogue name ("crc16-modbus"); empty for none

    // The bytes on the wire; refused with the reason for bad data or an unknown checksum.
    ParsedBytes bytes() const;

    // The settings file's fields: "text|crlf|crc16-modbus|AT\r" and back. Unknown line ends
    // read as none; the data is kept as written and checked when it is sent.
    std::vector<std::string> storedFields() const;
    static QuickSendData fromStoredFields(const std::vector<std::string>& fields,
                                          std::size_t first);
    static constexpr std::size_t StoredFieldCount = 4;

    bool operator==(const QuickSendData&) const = default;
};

struct QuickSendButton {
    std::string name;
    QuickSendData data;

    static constexpr std::size_t MaxPerPane = 24;

    std::string stored() const;
    static QuickSendButton fromStored(const std::string& stored);

    bool operator==(const QuickSendButton&) const = default;
};
