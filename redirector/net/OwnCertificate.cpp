/*
 * Locates the program's certificate and key in one folder, makes a new self-signed pair when both
 * are absent, and reads the certificate's fingerprint. fingerprint calls ensure first, so asking
 * for the fingerprint can create the files. printOwnFingerprint does the same for the command
 * line, using its own instance with the folder it is given.
 */
#include "redirector/net/OwnCertificate.h"

#include "platform/ProgramFolder.h"
#include "redirector/net/PeerFingerprint.h"
#include "redirector/net/SelfSignedCertificate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QSslCertificate>

OwnCertificate& OwnCertificate::shared() {
    // A function-local static: it is built on the first call and the same object is returned after
    // that.
    static OwnCertificate own;
    return own;
}

QString OwnCertificate::filePath(const char* name) const {
    const QString folder =
        m_folder.isEmpty() ? ProgramFolder::path(QCoreApplication::applicationName()) : m_folder;
    return QDir(folder).filePath(QLatin1String(name));
}

QString OwnCertificate::certificatePath() const {
    return filePath("norvex.crt");
}

QString OwnCertificate::keyPath() const {
    return filePath("norvex.key");
}

bool OwnCertificate::ensure(QString& error) const {
    const bool haveCertificate = QFileInfo::exists(certificatePath());
    const bool haveKey = QFileInfo::exists(keyPath());
    if (haveCertificate && haveKey) return true;
    // Only one of the two files exists. The message names the missing one first: with only the key
    // present, the certificate path is named as missing beside the key path.
    if (haveCertificate != haveKey) {
        error = QStringLiteral("%1 is missing beside %2; remove the other to make a new pair")
                    .arg(haveKey ? certificatePath() : keyPath(),
                         haveKey ? keyPath() : certificatePath());
        return false;
    }
    // The result of mkpath is not checked; a folder that cannot be made shows up later as a
    // failure to create the files.
    QDir().mkpath(QFileInfo(keyPath()).absolutePath());
    return writeSelfSignedCertificate(certificatePath(), keyPath(), QHostInfo::localHostName(),
                                      error);
}

QString OwnCertificate::fingerprint(QString& error) const {
    if (!ensure(error)) return {};
    // Only the first certificate found in the file counts.
    const QList<QSslCertificate> found = QSslCertificate::fromPath(certificatePath());
    if (found.isEmpty()) {
        error = QStringLiteral("%1 holds no certificate").arg(certificatePath());
        return {};
    }
    return PeerFingerprint::format(PeerFingerprint::of(found.front()));
}

int printOwnFingerprint(const QString& folder, std::FILE* out, std::FILE* err) {
    OwnCertificate own;
    own.setFolder(folder);
    QString error;
    const QString fingerprint = own.fingerprint(error);
    // An empty fingerprint means failure, and `error` then holds the reason.
    if (fingerprint.isEmpty()) {
        std::fprintf(err, "%s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(out, "%s\n", qPrintable(fingerprint));
    return 0;
}
