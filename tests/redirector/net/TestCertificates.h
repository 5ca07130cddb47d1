#pragma once

// Certificates for TLS tests, made in the test's folder with the openssl command line: small
// CAs, and keys with certificates for "localhost" (also 127.0.0.1) signed by one of them or by
// themselves. Keys are mode 0600.

#include <QString>
#include <QStringList>

class TestCertificates {
public:
    explicit TestCertificates(const QString& folder) : m_folder(folder) {}

    bool makeCa(const QString& name);
    // Signed by CA `ca`; self-signed when `ca` is empty.
    bool makeLeaf(const QString& name, const QString& ca = {});
    QString certificate(const QString& name) const { return file(name + ".crt"); }
    QString key(const QString& name) const { return file(name + ".key"); }
    // "AB:CD:..." as openssl prints it; empty when it cannot.
    static QString fingerprint(const QString& certificatePath);

private:
    QString file(const QString& name) const { return m_folder + u'/' + name; }
    static bool openssl(const QStringList& arguments, QByteArray* output = nullptr);

    QString m_folder;
};
