/*
 * Turns a session's TlsSettings into a shared, read-only TlsPolicy. prepare() checks the backend,
 * fingerprint syntax, certificate and key pairing, file contents, key permissions and peer CA up
 * front, and stops at the first problem with its reason in error. The result carries the socket's
 * QSslConfiguration and what refusal() needs to judge each peer during its handshake. A set
 * fingerprint overrides chain verification; without one, the verification errors decide, and for a
 * server that asks, so does whether a certificate was shown.
 */
#include "redirector/net/TlsPolicy.h"

#include "redirector/net/OwnCertificate.h"
#include "redirector/net/PeerFingerprint.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <sys/stat.h>

namespace {

QByteArray readFile(const QString& path, const QString& what, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1 %2: %3").arg(what, path, file.errorString());
        return {};
    }
    return file.readAll();
}

// A private key others may read is no longer private: refused, as ssh refuses one.
bool keyKeptPrivate(const QString& path, QString& error) {
    struct stat info {};
    // A missing or unreadable path is left to readFile, whose message names the file and the
    // cause.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return true; // read fails later
    // Any group or other bit refuses the key. Mode 0600 passes, but 0640 and 0644 do not; the
    // message shows the mode as four octal digits, such as 0644.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0) return true;
    error = QStringLiteral("key %1 is open to others (mode %2); chmod 600 it")
                .arg(path)
                .arg(info.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return false;
}

QSslKey loadKey(const QString& path, QString& error) {
    if (!keyKeptPrivate(path, error)) return {};
    const QByteArray pem = readFile(path, QStringLiteral("key"), error);
    if (pem.isEmpty()) return {};
    // The PEM does not tell QSslKey the algorithm, so each one is tried in turn and the first that
    // yields a key wins.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) return key;
    }
    error = QStringLiteral("%1 holds no private key Qt can read").arg(path);
    return {};
}

QList<QSslCertificate> loadCertificates(const QString& path, const QString& what, QString& error) {
    const QByteArray pem = readFile(path, what, error);
    // The error string, not the bytes, decides here, so an empty but readable file gets the "holds
    // no certificate" message.
    if (!error.isEmpty()) return {};
    const QList<QSslCertificate> found = QSslCertificate::fromData(pem, QSsl::Pem);
    if (found.isEmpty()) error = QStringLiteral("%1 %2 holds no certificate").arg(what, path);
    return found;
}

} // namespace

std::shared_ptr<const TlsPolicy> TlsPolicy::prepare(const TlsSettings& settings, Role role,
                                                    const OwnCertificate& own, QString& error) {
    if (!QSslSocket::supportsSsl()) {
        error = QStringLiteral("Qt has no TLS backend here (qt6 OpenSSL plugin, libssl)");
        return nullptr;
    }
    auto policy = std::make_shared<TlsPolicy>();
    policy->m_role = role;
    // A blank field means chain verification; anything else must parse, or prepare fails rather
    // than dropping the check.
    if (!settings.peerFingerprint.trimmed().isEmpty()) {
        policy->m_peerFingerprint = PeerFingerprint::parse(settings.peerFingerprint);
        if (policy->m_peerFingerprint.isEmpty()) {
            error =
                QStringLiteral("\"%1\" is not a SHA-256 fingerprint").arg(settings.peerFingerprint);
            return nullptr;
        }
    }
    QString certificatePath = settings.certificate;
    QString keyPath = settings.key;
    // Both or neither must be set, because a certificate cannot be presented without its key.
    if (certificatePath.isEmpty() != keyPath.isEmpty()) {
        error = QStringLiteral("a certificate needs its key and a key its certificate");
        return nullptr;
    }
    if (certificatePath.isEmpty()) {
        // With neither set, the program's own pair is used, and own.ensure() must succeed first.
        if (!own.ensure(error)) return nullptr;
        certificatePath = own.certificatePath();
        keyPath = own.keyPath();
    }
    const QList<QSslCertificate> chain =
        loadCertificates(certificatePath, QStringLiteral("certificate"), error);
    if (chain.isEmpty()) return nullptr;
    const QSslKey key = loadKey(keyPath, error);
    if (key.isNull()) return nullptr;

    // Starting from the application default lets a client without a peer CA keep the system CAs.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    // A peer CA replaces the CA list rather than adding to it, so only chains leading to that file
    // pass.
    if (!settings.peerCa.isEmpty()) {
        const QList<QSslCertificate> authorities =
            loadCertificates(settings.peerCa, QStringLiteral("peer CA"), error);
        if (authorities.isEmpty()) return nullptr;
        configuration.setCaCertificates(authorities);
    }
    // Only a server with a CA or a fingerprint asks clients for a certificate. A client always
    // verifies, and refusal() then judges the errors.
    policy->m_peerRequired = role == Role::Server &&
                             (!settings.peerCa.isEmpty() || !policy->m_peerFingerprint.isEmpty());
    if (role == Role::Server)
        configuration.setPeerVerifyMode(policy->m_peerRequired ? QSslSocket::VerifyPeer
                                                               : QSslSocket::VerifyNone);
    else
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    policy->m_configuration = configuration;
    return policy;
}

QString TlsPolicy::refusal(const QSslCertificate& certificate,
                           const QList<QSslError>& errors) const {
    // With a fingerprint, verification errors are ignored: a self-signed peer passes when it
    // matches, and a CA-valid one fails when it does not.
    if (!m_peerFingerprint.isEmpty()) {
        if (certificate.isNull()) return QStringLiteral("no certificate shown");
        if (PeerFingerprint::of(certificate) != m_peerFingerprint)
            return QStringLiteral("certificate fingerprint %1 does not match")
                .arg(PeerFingerprint::format(PeerFingerprint::of(certificate)));
        return {};
    }
    // Only the first error is reported, as the one reason.
    if (!errors.isEmpty()) return errors.front().errorString();
    // Also reached with no errors, from encryptionStarted(), so a server that asks still refuses a
    // client that showed no certificate.
    if (m_peerRequired && certificate.isNull()) return QStringLiteral("no certificate shown");
    return {};
}
