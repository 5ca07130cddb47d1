// Settings and session files of both programs: any content loads, every key reads, and a write
// that is accepted reads back as written while every other key keeps its value; a write that
// is refused leaves the file as it was.

#include "platform/ProfileFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <QMap>
#include <QPair>

#include <cstdlib>

namespace {

using Entries = QMap<QPair<QString, QString>, QString>;

// How the file compares names: trimmed of blanks, case folded.
QString folded(const QString& name) {
    return QString::fromUtf8(name.toUtf8().trimmed()).toCaseFolded();
}

Entries entriesOf(const ProfileFile& file) {
    Entries entries;
    for (const QString& section : file.sectionNames()) {
        for (const QString& key : file.keyNames(section)) {
            entries.insert({section, key}, file.readString(section, key));
            file.readInt(section, key, -1);
        }
    }
    return entries;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void check(bool condition) {
    if (!condition) std::abort();
}

// Writes value to section/key and checks the outcome against what the file held before.
void writeAndCheck(const QString& path, const QString& section, const QString& key,
                   const QString& value) {
    const QByteArray before = contentOf(path);
    ProfileFile file(path);
    const Entries old = entriesOf(file);
    if (!file.writeString(section, key, value)) {
        check(!file.errorText().isEmpty());
        check(contentOf(path) == before);
        return;
    }
    const ProfileFile reread(path);
    check(reread.readString(section, key, QStringLiteral("<missing>")) == value);
    for (auto entry = old.cbegin(); entry != old.cend(); ++entry) {
        const bool written = folded(entry.key().first) == folded(section) &&
                             folded(entry.key().second) == folded(key);
        const QString now = reread.readString(entry.key().first, entry.key().second);
        check(now == (written ? value : entry.value()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = fuzzFolder() + QStringLiteral("/profile.ini");
    const QByteArray content = bytesOf(data, size);
    if (!writeFuzzFile(path, content)) std::abort();

    // Names and a value for the writes are cut from the input, so that seeds stay plain files.
    const QByteArray tail = content.right(24);
    const QString value = QString::fromUtf8(tail.left(12));
    const QString newSection = QString::fromUtf8(tail.mid(12, 6));
    const QString newKey = QString::fromUtf8(tail.mid(18));

    const Entries entries = entriesOf(ProfileFile(path));
    if (!entries.isEmpty()) {
        const auto chosen = std::next(entries.cbegin(), qsizetype(size % entries.size()));
        writeAndCheck(path, chosen.key().first, chosen.key().second, value);
    }
    writeAndCheck(path, newSection, newKey, value);
    return 0;
}
