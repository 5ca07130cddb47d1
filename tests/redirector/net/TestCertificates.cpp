/*
 * Makes test keys and certificates with the openssl command line inside one folder, and reads
 * SHA-256 fingerprints back. Each method runs its commands through openssl(), which counts a
 * command as done only on a normal exit with code 0. Names map to folder/name.crt and
 * folder/name.key, so makeLeaf with a CA needs makeCa to have run for that name first.
 */
#include "tests/redirector/net/TestCertificates.h"

#include <QFile>
#include <QProcess>

namespace {
const QStringList NewEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"};
const QString LeafExtensions = QStringLiteral(
    "subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth,clientAuth\n");
} // namespace

bool TestCertificates::openssl(const QStringList& arguments, QByteArray* output) {
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    // Waits at most 30 s; a hung command is killed, given one more second to end, and reported as
    // failed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (output) *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TestCertificates::makeCa(const QString& name) {
    // The && leaves the key's mode alone when openssl fails.
    return openssl(QStringList{"req", "-x509"} + NewEcKey +
                   QStringList{"-keyout", key(name), "-out", certificate(name), "-days", "2",
                               "-subj", "/CN=" + name}) &&
           QFile::setPermissions(key(name), QFile::ReadOwner | QFile::WriteOwner);
}

bool TestCertificates::makeLeaf(const QString& name, const QString& ca) {
    bool made;
    if (ca.isEmpty()) {
        made = openssl(QStringList{"req", "-x509"} + NewEcKey +
                       QStringList{"-keyout", key(name), "-out", certificate(name), "-days", "2",
                                   "-subj", "/CN=localhost", "-addext",
                                   "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    } else {
        // A signed leaf also gets extendedKeyUsage for server and client, passed as an extension
        // file; a failed open or write returns before openssl runs.
        QFile extensions(file(name + ".ext"));
        if (!extensions.open(QIODevice::WriteOnly) || extensions.write(LeafExtensions.toUtf8()) < 0)
            return false;
        extensions.close();
        made = openssl(QStringList{"req"} + NewEcKey +
                       QStringList{"-keyout", key(name), "-out", file(name + ".csr"), "-subj",
                                   "/CN=localhost"}) &&
               openssl({"x509", "-req", "-in", file(name + ".csr"), "-CA", certificate(ca),
                        "-CAkey", key(ca), "-CAcreateserial", "-days", "2", "-out",
                        certificate(name), "-extfile", extensions.fileName()});
    }
    return made && QFile::setPermissions(key(name), QFile::ReadOwner | QFile::WriteOwner);
}

QString TestCertificates::fingerprint(const QString& certificatePath) {
    QByteArray output;
    // Failure gives an empty string; otherwise the text after the first '=' is trimmed, e.g.
    // "=AB:CD\n" gives "AB:CD".
    if (!openssl({"x509", "-in", certificatePath, "-noout", "-fingerprint", "-sha256"}, &output))
        return {};
    // "sha256 Fingerprint=AB:CD:..."
    return QString::fromLatin1(output).section(u'=', 1).trimmed();
}
