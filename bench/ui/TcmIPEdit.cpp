/*
 * Edits an IPv4 address as dotted decimal text and holds it as a 32-bit value with the first octet
 * in the lowest byte. parse is strict and format is its inverse, while GetIPstr reads the box
 * leniently and IPdata runs that text through parse. resolve also accepts host names once
 * allowHostNames has widened the validator, and it remembers the last name it found.
 */
#include "bench/ui/TcmIPEdit.h"

#include "platform/HostAddresses.h"

#include <QRegularExpressionValidator>

#include <algorithm>


TcmIPEdit::TcmIPEdit(QWidget* parent) : QLineEdit(parent) {
    // Accepts what can still become an address while typing: up to four groups of three digits.
    static const QRegularExpression partial(QStringLiteral(R"(^(\d{0,3})(\.\d{0,3}){0,3}$)"));
    setValidator(new QRegularExpressionValidator(partial, this));
    // Fifteen characters is the length of 255.255.255.255.
    setMaxLength(15);
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) + 12);
}

std::optional<std::uint32_t> TcmIPEdit::parse(const QString& text) {
    const QStringList octets = text.split(QLatin1Char('.'));
    if (octets.size() != 4)
        return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const QString& octet = octets[i];
        if (octet.isEmpty() || octet.size() > 3)
            return std::nullopt;
        for (QChar c : octet)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        const uint n = octet.toUInt();
        if (n > 255)
            return std::nullopt;
        value |= n << (8 * i);
    }
    return value;
}

QString TcmIPEdit::format(std::uint32_t value) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 24) & 0xFF);
}

std::uint32_t TcmIPEdit::IPdata() const {
    const QString shown = GetIPstr();
    // An empty box reads as 0; otherwise the lenient text from GetIPstr is parsed strictly, and a
    // failure also reads as 0.
    return shown.isEmpty() ? 0 : parse(shown).value_or(0);
}

void TcmIPEdit::SetIP(std::uint32_t value) { setText(format(value)); }

QString TcmIPEdit::GetIPstr() const {
    const QString shown = text().trimmed();
    if (shown.isEmpty())
        return {};
    QStringList octets = shown.split(QLatin1Char('.'));
    while (octets.size() < 4)
        octets.append(QString());
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= (std::min(octets[i].toUInt(), 255u) & 0xFF) << (8 * i);
    return format(value);
}

void TcmIPEdit::SetIPstr(const QString& text) { SetIP(parse(text).value_or(0)); }

void TcmIPEdit::allowHostNames() {
    static const QRegularExpression name(QStringLiteral(R"(^[A-Za-z0-9.\-]*$)"));
    setValidator(new QRegularExpressionValidator(name, this));
    setMaxLength(253); // the longest name DNS carries
}

std::optional<std::uint32_t> TcmIPEdit::resolve() const {
    const QString shown = text().trimmed();
    static const QRegularExpression dotted(QStringLiteral(R"(^[0-9.]*$)"));
    if (dotted.match(shown).hasMatch()) {
        // Dots alone name no address; any other text of digits and dots is read leniently, even
        // with octets missing.
        if (std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        return IPdata();
    }
    // Only a lookup that found an address is remembered; a name that failed is looked up again on
    // every call.
    if (shown == m_resolvedName)
        return m_resolvedAddress;
    const std::vector<std::uint32_t> found = HostAddresses::resolveIPv4(shown.toStdString());
    if (found.empty())
        return std::nullopt;
    m_resolvedName = shown;
    m_resolvedAddress = found.front();
    return m_resolvedAddress;
}
