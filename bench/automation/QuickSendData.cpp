/*
 * Turns a quick-send entry into the bytes it sends: the data is parsed, then a checksum is
 * appended, then the line end. The entry also converts to and from the four stored fields. A
 * button's stored string is its name followed by those fields.
 */
#include "bench/automation/QuickSendData.h"

#include "bench/automation/StoredFields.h"
#include "bench/datapath/ChecksumCatalogue.h"

#include <array>
#include <string_view>

namespace {

// The array index is the QuickSendLineEnd value, both when writing and when reading.
constexpr std::array<std::string_view, 4> LineEndNames = {"none", "cr", "lf", "crlf"};

} // namespace

ParsedBytes QuickSendData::bytes() const {
    ParsedBytes parsed = hex ? EscapedBytes::fromHex(data) : EscapedBytes::fromText(data);
    // A parse error is returned as it is.
    if (!parsed.ok()) return parsed;
    if (!checksum.empty()) {
        const ChecksumKind* kind = ChecksumCatalogue::find(checksum);
        if (!kind) return {{}, "unknown checksum " + checksum};
        std::vector<std::uint8_t>& bytes = parsed.bytes;
        const int length = static_cast<int>(bytes.size());
        // Room for the checksum is made first; append then writes the checksum over the first
        // `length` bytes, and the buffer is resized to the length append returns. For 5 data bytes
        // and a 2-byte checksum, the buffer grows to 7.
        bytes.resize(bytes.size() + static_cast<std::size_t>(kind->width));
        bytes.resize(static_cast<std::size_t>(
            ChecksumCatalogue::append(ChecksumCatalogue::choice(*kind), bytes.data(), length)));
    }
    // The line end comes after the checksum, so the checksum does not cover CR or LF.
    if (lineEnd == QuickSendLineEnd::Cr || lineEnd == QuickSendLineEnd::CrLf)
        parsed.bytes.push_back('\r');
    if (lineEnd == QuickSendLineEnd::Lf || lineEnd == QuickSendLineEnd::CrLf)
        parsed.bytes.push_back('\n');
    return parsed;
}

std::vector<std::string> QuickSendData::storedFields() const {
    return {hex ? "hex" : "text", std::string(LineEndNames[static_cast<std::size_t>(lineEnd)]),
            checksum, data};
}

QuickSendData QuickSendData::fromStoredFields(const std::vector<std::string>& fields,
                                              std::size_t first) {
    QuickSendData result;
    // Missing fields read as empty. A record holding only "hex" therefore gives hex data with no
    // line end, no checksum and empty data.
    const auto field = [&](std::size_t i) {
        return first + i < fields.size() ? fields[first + i] : std::string();
    };
    result.hex = field(0) == "hex";
    // A line-end name that is not listed leaves the default None.
    for (std::size_t i = 0; i < LineEndNames.size(); ++i)
        if (field(1) == LineEndNames[i]) result.lineEnd = static_cast<QuickSendLineEnd>(i);
    result.checksum = field(2);
    result.data = field(3);
    return result;
}

std::string QuickSendButton::stored() const {
    std::vector<std::string> fields{name};
    for (std::string& field : data.storedFields())
        fields.push_back(std::move(field));
    return StoredFields::join(fields);
}

QuickSendButton QuickSendButton::fromStored(const std::string& stored) {
    const std::vector<std::string> fields = StoredFields::split(stored);
    // The name is the first field, and the data fields start after it.
    return {fields.front(), QuickSendData::fromStoredFields(fields, 1)};
}
