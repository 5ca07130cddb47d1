/*
 * Reads and writes one named section through either a ProfileFile or a record list, as chosen by
 * the constructor; only one of the two pointers is set. In record mode, reads return the defaults
 * and writes append lines. Integers go through their string form, so reads and writes share one
 * text format.
 */
#include "redirector/shell/SessionFileSection.h"

#include "platform/ProfileFile.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Strings were always read into a buffer of 200 characters.
constexpr int LongestString = 199;

} // namespace

SessionFileSection::SessionFileSection(ProfileFile& file, QString section)
    : m_file(&file), m_section(std::move(section)) {}

SessionFileSection::SessionFileSection(QStringList& record, QString section)
    : m_record(&record), m_section(std::move(section)) {}

int SessionFileSection::leadingInteger(const QString& text) {
    qsizetype at = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+')) ++at;
    qint64 number = 0;
    // Digits are capped at INT_MAX+1, so a long run cannot overflow qint64, and "-2147483648"
    // still reaches INT_MIN after negation. For example, "+12abc" gives 12 and "-" gives 0.
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        number = std::min<qint64>(number * 10 + (text[at].unicode() - u'0'), qint64(INT_MAX) + 1);
    number = negative ? -number : number;
    return int(std::clamp<qint64>(number, INT_MIN, INT_MAX));
}

int SessionFileSection::integer(const char* key, int defaultValue) const {
    const QString text =
        m_file ? m_file->readString(m_section, QString::fromLatin1(key)) : QString();
    return text.isEmpty() ? defaultValue : leadingInteger(text);
}

QString SessionFileSection::string(const char* key, const QString& defaultValue) const {
    if (!m_file) return defaultValue;
    return m_file->readString(m_section, QString::fromLatin1(key), defaultValue)
        .left(LongestString);
}

void SessionFileSection::setInteger(const char* key, int value) {
    setString(key, QString::number(value));
}

void SessionFileSection::setString(const char* key, const QString& value) {
    if (m_record) {
        *m_record << QStringLiteral("[%1] %2=%3").arg(m_section, QString::fromLatin1(key), value);
        return;
    }
    // The write is tried even after an earlier refusal, and a refusal stays recorded.
    m_allWritten = m_file->writeString(m_section, QString::fromLatin1(key), value) && m_allWritten;
}
