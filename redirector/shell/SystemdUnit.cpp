#include "redirector/shell/SystemdUnit.h"

#include <QDir>
#include <QFile>

// The resource sits in a static library: referencing its initialiser keeps it linked in.
// Q_INIT_RESOURCE has to be used outside any namespace.
static void initUnitTemplate() {
    Q_INIT_RESOURCE(redirector_service);
}

namespace SystemdUnit {

namespace {

bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Checked as systemd checks the program of an ExecStart= line.
bool canRun(const QString& programPath) {
    if (!QDir::isAbsolutePath(programPath)) return false;
    for (const QChar c : programPath)
        if (c == u'"' || c == u'\'' || c == u'\\' || isControl(c)) return false;
    return true;
}

QString unitTemplate() {
    initUnitTemplate();
    QFile file(QStringLiteral(":/redirector/norvex.service.in"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString quoted(const QString& word) {
    QString text = QStringLiteral("\"");
    for (const QChar c : word) {
        switch (c.unicode()) {
        case u'"':
            text += QStringLiteral("\\\"");
            break;
        case u'\\':
            text += QStringLiteral("\\\\");
            break;
        case u'%':
            text += QStringLiteral("%%");
            break;
        case u'\n':
            text += QStringLiteral("\\n");
            break;
        case u'\t':
            text += QStringLiteral("\\t");
            break;
        default:
            if (isControl(c))
                text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                text += c;
        }
    }
    return text + u'"';
}

std::optional<QString> text(const QString& programPath, const Environment& environment) {
    const QString unit = unitTemplate();
    if (unit.isEmpty() || !canRun(programPath)) return std::nullopt;
    QStringList assignments;
    for (const auto& [name, value] : environment)
        assignments << quoted(name + u'=' + value);
    // Replaced in one pass, so that a value holding a placeholder stays as it is.
    QString result;
    const QStringList pieces = unit.split(u'@');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i % 2 == 0) {
            result += pieces[i];
        } else if (pieces[i] == QLatin1String("EXEC_START")) {
            result += quoted(programPath);
        } else if (pieces[i] == QLatin1String("ENVIRONMENT")) {
            result += assignments.join(u' ');
        } else {
            result += u'@' + pieces[i] + u'@';
        }
    }
    return result;
}

} // namespace SystemdUnit
