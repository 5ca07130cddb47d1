/*
 * Turns each frame into one record of the chosen capture format, and maps each format to its
 * stored and display names through one table indexed by the enum's value. appendCaptureRecord
 * picks the writer by format. The log and CSV writers share the time, direction, hex and
 * escaped-text helpers. They differ in the separator, the CSV quoting, the byte-count field and
 * the line ending. Every writer appends to the caller's string, so many records can gather in one
 * buffer before it is written.
 */
#include "bench/datapath/CaptureFormat.h"

#include "bench/datapath/Codec.h"
#include "bench/datapath/EscapedText.h"
#include "bench/datapath/LocalTimeText.h"

#include <array>
#include <charconv>

namespace {

struct FormatNames {
    CaptureFormat format;
    std::string_view name;
    std::string_view displayName;
};

// Rows must stay in the enum's order: namesOf indexes this array by the enum's numeric value, so
// CaptureFormat::Csv (3) reads the fourth row.
constexpr std::array<FormatNames, 4> Formats{{
    {CaptureFormat::AsShown, "as-shown", "As shown"},
    {CaptureFormat::RawBytes, "raw", "Raw bytes"},
    {CaptureFormat::TimeStampedLog, "log", "Time-stamped log"},
    {CaptureFormat::Csv, "csv", "CSV"},
}};

// Only the four enumerators are valid here, since the index is not range-checked.
const FormatNames& namesOf(CaptureFormat format) {
    return Formats[static_cast<std::size_t>(format)];
}

std::string_view directionText(FrameDirection direction) {
    return direction == FrameDirection::Sent ? "TX" : "RX";
}

std::string_view checkText(FrameCheck check) {
    switch (check) {
    case FrameCheck::Matches:
        return "ok";
    case FrameCheck::Mismatch:
        return "bad";
    case FrameCheck::NotChecked:
        break;
    }
    // NotChecked gives an empty view, so the check field is blank while its separator is still
    // written.
    return {};
}

void appendHex(std::span<const std::uint8_t> bytes, std::string& out) {
    // An empty frame leaves the hex field empty.
    if (bytes.empty()) return;
    const std::size_t start = out.size();
    // Three characters a byte (two digits and a blank) are reserved. With a separator no blank
    // follows the last pair, so 4 bytes reserve 12 and write 11. The zero BytesToHexText puts at
    // out[11] lies inside the reserved room and is cut off by the second resize.
    const std::size_t size = 3 * bytes.size();
    out.resize(start + size);
    const int written = BytesToHexText(bytes.data(), static_cast<int>(bytes.size()),
                                       out.data() + start, static_cast<int>(size), ' ');
    out.resize(start + static_cast<std::size_t>(written));
}

void appendLogLine(const Frame& frame, FrameCheck check, std::string& out) {
    appendLocalTimeText(frame.firstByte.wall, out);
    out += '\t';
    out += directionText(frame.source.direction);
    out += '\t';
    out += frame.source.address;
    out += '\t';
    appendHex(frame.bytes, out);
    out += '\t';
    appendEscapedText(frame.bytes, out);
    out += '\t';
    out += checkText(check);
    out += '\n';
}

void appendCsvRecord(const Frame& frame, FrameCheck check, std::string& out) {
    appendLocalTimeText(frame.firstByte.wall, out);
    out += ',';
    out += directionText(frame.source.direction);
    out += ',';
    appendCsvField(frame.source.address, out);
    out += ',';
    char length[24];
    // The byte count in decimal. 24 characters hold any size_t value, so to_chars cannot run out
    // of room and its ptr marks the end of the digits.
    out.append(length, std::to_chars(length, length + sizeof length, frame.bytes.size()).ptr);
    out += ',';
    appendHex(frame.bytes, out);
    out += ',';
    // The escaped text holds no CR, LF or tab but may hold commas or quotes, so it is built
    // separately and then quoted as one CSV field.
    std::string field;
    appendEscapedText(frame.bytes, field);
    appendCsvField(field, out);
    out += ',';
    out += checkText(check);
    out += "\r\n";
}

} // namespace

std::string_view captureFormatName(CaptureFormat format) {
    return namesOf(format).name;
}

// An exact comparison over the four stored names; an unknown or differently cased name gives
// nullopt.
std::optional<CaptureFormat> captureFormatFromName(std::string_view name) {
    for (const FormatNames& f : Formats)
        if (f.name == name) return f.format;
    return std::nullopt;
}

std::string_view captureFormatDisplayName(CaptureFormat format) {
    return namesOf(format).displayName;
}

std::string_view captureFileHeader(CaptureFormat format) {
    // Only CSV has a header; the other formats start empty, so a raw capture holds exactly the
    // peer's bytes.
    return format == CaptureFormat::Csv ? "time,direction,source,length,hex,text,crc\r\n" : "";
}

bool appendCaptureRecord(CaptureFormat format, const Frame& frame, FrameCheck check,
                         std::string& out) {
    switch (format) {
    case CaptureFormat::AsShown:
        return false;
    case CaptureFormat::RawBytes:
        // The bytes go out unchanged; the check and the time are not written.
        out.append(frame.bytes.begin(), frame.bytes.end());
        return true;
    case CaptureFormat::TimeStampedLog:
        appendLogLine(frame, check, out);
        return true;
    case CaptureFormat::Csv:
        appendCsvRecord(frame, check, out);
        return true;
    }
    return false;
}
