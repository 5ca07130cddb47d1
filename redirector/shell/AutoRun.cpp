/*
 * Writes or removes a desktop autostart entry for the program. execArgument quotes the program
 * path twice over: first the quoting rules of an Exec argument, then the string escapes of the
 * entry file. SetAutoRun creates the folder first, then replaces the entry whole.
 */
#include "redirector/shell/AutoRun.h"

#include "platform/FileReplace.h"
#include "redirector/tools/ProgramTitle.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// The path as one quoted argument of an Exec line: inside the quotes ", `, $ and \ take a
// backslash; then the file's own string escapes apply, which double every backslash, and a
// field code's % is doubled.
QString execArgument(const QString& path) {
    // For example, /opt/my$app becomes /opt/my\$app in this first pass.
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    QString escaped;
    for (const QChar c : quoted) {
        // In this pass the backslash from the first pass doubles, so /opt/my\$app becomes
        // "/opt/my\\$app". Newlines, tabs and returns turn into escapes, which keeps the Exec line
        // on a single line.
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'%')
            escaped += QStringLiteral("%%");
        else
            escaped += c;
    }
    return u'"' + escaped + u'"';
}

} // namespace

QString autostartFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

bool SetAutoRun(bool enable, const QString& valueName, const QString& programPath) {
    const QString entry = QDir(autostartFolder()).filePath(valueName + QStringLiteral(".desktop"));
    // The result of the remove is ignored, so an entry that is already gone still counts as
    // success.
    if (!enable) {
        QFile::remove(entry);
        return true;
    }
    // replaceFile needs the folder to exist, and on a new account it may not.
    if (!QDir().mkpath(autostartFolder())) return false;
    // The title goes into Name as it is, without the escaping the path gets.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Terminal=false\n")
                             .arg(ProgramTitle, execArgument(programPath));
    return replaceFile(entry, text.toUtf8());
}
