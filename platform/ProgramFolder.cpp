/*
 * Picks the folder where a program keeps its own files. That is the executable's folder when it is
 * writable and not part of an installed prefix, and otherwise the configuration folder for the
 * program, which is then created.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace ProgramFolder {

QString choose(const QString& executableFolder, bool executableFolderUsable,
               const QString& configHome, const QString& program) {
    if (executableFolderUsable) return QDir::cleanPath(executableFolder);
    return QDir::cleanPath(configHome + QLatin1Char('/') + program);
}

QString forExecutableFolder(const QString& executableFolder, const QString& program) {
    // An installed layout is recognised by a share/<program> folder beside the bin folder, and its
    // executable folder is never chosen, even when it is writable.
    const bool installed =
        QFileInfo(QDir(executableFolder).filePath(QStringLiteral("../share/") + program)).isDir();
    // access() rather than the permission bits: it also knows read-only mounts and root.
    const bool usable = !executableFolder.isEmpty() && !installed &&
                        ::access(QFile::encodeName(executableFolder).constData(), W_OK) == 0;
    const QString folder =
        choose(executableFolder, usable,
               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), program);
    // Only the chosen configuration folder is created; if mkpath fails, the path is still
    // returned.
    if (!usable) QDir().mkpath(folder);
    return folder;
}

QString path(const QString& program) {
    return forExecutableFolder(QCoreApplication::applicationDirPath(), program);
}

} // namespace ProgramFolder
