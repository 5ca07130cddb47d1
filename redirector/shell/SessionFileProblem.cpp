/*
 * Checks a session file in order: first that it exists, then that ProfileFile can read it, then,
 * unless it is an optional empty file, that it has a [Velmar] section in any letter case.
 */
#include "redirector/shell/SessionFileProblem.h"

#include "platform/ProfileFile.h"

#include <QFileInfo>

QString sessionFileProblem(const QString& path, bool mustExist) {
    const QFileInfo info(path);
    if (!info.exists()) return mustExist ? QStringLiteral("it does not exist") : QString();
    const ProfileFile file(path);
    if (!file.loadError().isEmpty()) return file.loadError();
    if (!mustExist && info.size() == 0) return {};
    if (!file.sectionNames().contains(QStringLiteral("Velmar"), Qt::CaseInsensitive))
        return QStringLiteral("it holds no [Velmar] section");
    return {};
}
