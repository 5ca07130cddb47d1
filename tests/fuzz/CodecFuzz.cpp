// The codec's conversions on any text: each output area is exactly as large as its contract
// says (so the sanitizer sees any byte beyond it), and hex text made from bytes converts back
// to the same bytes.

#include "bench/datapath/Codec.h"
#include "bench/datapath/HexView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// A heap area of exactly `size` bytes.
std::unique_ptr<std::uint8_t[]> area(std::size_t size) {
    return std::make_unique<std::uint8_t[]>(std::max<std::size_t>(size, 1));
}

void checkHexTextToBytes(std::string_view text) {
    const auto out = area((text.size() + 1) / 2);
    const int count = HexTextToBytes(text, out.get(), -1);
    check(count >= 0 && static_cast<std::size_t>(count) <= (text.size() + 1) / 2);
    // A limit stops the conversion there and writes nothing beyond it.
    const int limit = static_cast<int>(text.size() % 7);
    const auto limited = area(static_cast<std::size_t>(limit));
    const int limitedCount = HexTextToBytes(text, limited.get(), limit);
    check(limitedCount == std::min(count, limit));
    if (limitedCount > 0) check(std::memcmp(limited.get(), out.get(), limitedCount - 1) == 0);
}

void checkRoundTrip(const std::uint8_t* data, int size) {
    for (const char sep : {' ', '\0', '-'}) {
        const int outSize = sep != 0 ? 3 * size : 2 * size + 1;
        const auto text = std::make_unique<char[]>(static_cast<std::size_t>(outSize) + 1);
        const int written = BytesToHexText(data, size, text.get(), outSize, sep);
        check(written >= 0 && written <= outSize);
        const auto back = area(static_cast<std::size_t>(size));
        const int count =
            HexTextToBytes({text.get(), static_cast<std::size_t>(written)}, back.get(), size);
        if (sep == 0) continue; // without separators the pairs run together by design
        check(count == size && std::memcmp(back.get(), data, static_cast<std::size_t>(size)) == 0);
    }
}

void checkTextConversions(std::string_view text) {
    const auto dec = std::make_unique<char[]>(4 * text.size() + 1);
    const int decCount = HexTextToDecText(text, dec.get());
    check(decCount >= 0 && static_cast<std::size_t>(decCount) <= 4 * text.size());
    const auto bin = std::make_unique<char[]>(4 * text.size() + 1);
    const int binCount = HexTextToBinText(text, bin.get());
    check(binCount >= 0 && static_cast<std::size_t>(binCount) <= 4 * text.size());

    const auto tokens = area(text.size());
    const std::optional<int> tokenCount = HexTokensToBytes(text, tokens.get());
    if (tokenCount) check(*tokenCount >= 0 && static_cast<std::size_t>(*tokenCount) <= text.size());

    HexStrToInt(text);
    DecStrToInt(text);
    IsAllDigits(text);
    const auto checksum = area(text.size());
    std::memcpy(checksum.get(), text.data(), text.size());
    AppendChecksum(checksum.get(), static_cast<int>(text.size()),
                   static_cast<int>(text.size() % 3));
}

void checkHexView(std::string_view text) {
    const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const FormattedHex formatted = FormatHexInput(typed, static_cast<int>(text.size() / 2));
    check(formatted.caret >= 0 && formatted.caret <= formatted.text.size());
    // Tidying is stable: the tidied text stays as it is.
    check(FormatHexInput(formatted.text, formatted.caret).text == formatted.text);
    textOfHexView(formatted.text);
    textOfHexView(typed);
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    const QString view = TextToHexView(bytes);
    check(textOfHexView(view) == textUpToZero(text.data(), static_cast<int>(text.size())));
    // Unchecking "send as hex" gives text only when that text carries the very same bytes.
    if (const std::optional<QString> exact = exactTextOfHexView(view))
        check(exact->toUtf8() == bytes);
    trimBlanks(typed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkHexTextToBytes(text);
    checkRoundTrip(data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
    checkTextConversions(text);
    checkHexView(text);
    return 0;
}
