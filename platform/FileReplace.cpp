#include "platform/FileReplace.h"

#include <QSaveFile>

bool replaceFile(const QString& path, const QByteArray& content, QString* error) {
    QSaveFile file(path);
    // Unbuffered, so that a refused write fails here: the commit does not notice an error of
    // its own final flush, and would put a short file in place of the old one.
    const bool replaced = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                          file.write(content) == content.size() && file.commit();
    if (!replaced && error) *error = file.errorString();
    return replaced;
}
