/*
 * Converts between a send box's bytes and its hex view. The view is built by BytesToHexText, and
 * typed input is normalised with a small state machine. The view is read back through
 * HexTokensToBytes, either loosely up to a zero byte or only when the bytes round-trip as UTF-8
 * text.
 */
#include "bench/datapath/HexView.h"

#include "bench/datapath/Codec.h"

#include <cstring>
#include <vector>

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    // Every code unit up to the space counts as a blank, control characters included.
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

QString TextToHexView(QByteArrayView bytes) {
    const int len = static_cast<int>(bytes.size());
    if (len == 0)
        return {};
    // Three characters per byte: two digits and a separator.
    std::vector<char> out(static_cast<size_t>(3) * len);
    const int written = BytesToHexText(reinterpret_cast<const std::uint8_t*>(bytes.data()), len,
                                       out.data(), 3 * len, ' ');
    return QString::fromLatin1(out.data(), written);
}

FormattedHex FormatHexInput(const QString& text, int caret) {
    if (text.startsWith(QLatin1Char('/')))
        return {text, caret};
    QString out;
    out.reserve(text.size() + text.size() / 2);
    bool afterSeparator = true;
    bool firstOfPair = false;
    for (QChar ch : text) {
        const QChar upper = ch.toUpper();
        const char16_t c = upper.unicode();
        // The c < 0x80 test keeps non-ASCII characters out of the byte cast. afterSeparator and
        // firstOfPair track pairs, so "a1b" becomes "A1 B": a third digit in a row starts a new
        // pair after a space, while a digit right after a blank starts one with no extra space.
        if (c < 0x80 && HexDigitValue(static_cast<unsigned char>(c)) >= 0) {
            if (!firstOfPair && !afterSeparator)
                out.append(QLatin1Char(' '));
            out.append(upper);
            firstOfPair = afterSeparator;
            afterSeparator = false;
        } else if (c == u'\r' || c == u'\n' || c == u'\t' || c == u' ') {
            if (!afterSeparator)
                out.append(QLatin1Char(' '));
            afterSeparator = true;
        }
    }
    // A caret at or past the old end goes to the new end; any other caret is only clamped into the
    // new text's length, not shifted for characters dropped or added before it.
    const int newCaret =
        caret >= text.size() ? static_cast<int>(out.size()) : std::min<int>(caret, out.size());
    return {out, newCaret};
}

QString textUpToZero(const char* data, int len) {
    const auto* zero = static_cast<const char*>(std::memchr(data, 0, static_cast<size_t>(len)));
    // Without a zero byte the whole length is used.
    return QString::fromUtf8(data, zero ? zero - data : len);
}

std::optional<QString> textOfHexView(const QString& view) {
    const QByteArray text = view.toUtf8();
    std::vector<std::uint8_t> bytes(static_cast<size_t>(text.size()) + 1);
    const std::optional<int> count =
        HexTokensToBytes(std::string_view(text.constData(), text.size()), bytes.data());
    if (!count)
        return std::nullopt;
    return textUpToZero(reinterpret_cast<const char*>(bytes.data()), *count);
}

std::optional<QString> exactTextOfHexView(const QString& view) {
    const QByteArray text = view.toUtf8();
    QByteArray bytes(text.size() + 1, Qt::Uninitialized);
    const std::optional<int> count =
        HexTokensToBytes(std::string_view(text.constData(), text.size()),
                         reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (!count) return std::nullopt;
    bytes.truncate(*count);
    if (bytes.contains('\0') || bytes.contains('\r')) return std::nullopt;
    QString plain = QString::fromUtf8(bytes);
    // fromUtf8 replaces invalid sequences, so bytes that are not valid UTF-8 encode back
    // differently and are rejected here.
    if (plain.toUtf8() != bytes) return std::nullopt;
    return plain;
}
