/*
 * Looks for a shipped document beside the executable, then under the installed share folder, and
 * otherwise returns the source-tree path without checking that it exists.
 */
#include "platform/ProgramDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString programDocument(const QString& program, const QString& fileName,
                        const QString& sourceTreeCopy) {
    const QDir executableFolder(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {executableFolder.filePath(QStringLiteral("docs/") + fileName),
          executableFolder.filePath(QStringLiteral("../share/%1/%2").arg(program, fileName))}) {
        if (QFileInfo::exists(candidate)) return QDir::cleanPath(candidate);
    }
    return sourceTreeCopy;
}
