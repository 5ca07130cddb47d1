/*
 * Creates a P-256 key and a self-signed X.509 certificate for the host name, valid for ten years,
 * and writes both as PEM files. The OpenSSL objects are held in unique_ptrs with their matching
 * free functions, so every early return releases them. The key is written first with mode 0600,
 * then the certificate with 0644. If the certificate file cannot be written, the key just written
 * is removed so that no lone half remains.
 */
#include "redirector/net/SelfSignedCertificate.h"

#include <QFile>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// 3650 days plus 3 days, 3653 in all, to cover the leap days in ten years.
constexpr long TenYearsSeconds = 10L * 365 * 24 * 60 * 60 + 3L * 24 * 60 * 60; // leap days

template <class T, void (*Free)(T*)> struct Freer {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION, X509_EXTENSION_free>>;

QString openSslReason(const char* step) {
    char text[256] = {};
    // Only the earliest queued OpenSSL error is turned into text.
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QLatin1String(text));
}

bool setRandomSerial(X509* cert) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
    // Clearing the top bit keeps the DER integer positive, leaving 127 random bits.
    bytes[0] &= 0x7f; // a positive number
    BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
    const bool done = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
    BN_free(number);
    return done;
}

bool addExtension(X509* cert, int nid, const QByteArray& value) {
    X509V3_CTX context;
    // The certificate is passed as both issuer and subject, as fits a self-signed certificate.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    const ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData()));
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

CertPtr makeCertificate(EVP_PKEY* key, const QByteArray& host) {
    CertPtr cert(X509_new());
    // Version value 2 means X.509 v3, which extensions need. notBefore is now and notAfter is ten
    // years on.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !setRandomSerial(cert.get()) ||
        !X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), TenYearsSeconds) ||
        X509_set_pubkey(cert.get(), key) != 1)
        return nullptr;
    X509_NAME* name = X509_get_subject_name(cert.get());
    // The issuer is set to the same name as the subject, which makes the certificate self-signed.
    if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(host.constData()), -1, -1,
                                   0) != 1 ||
        X509_set_issuer_name(cert.get(), name) != 1)
        return nullptr;
    const QByteArray names = "DNS:" + host + ",DNS:localhost,IP:127.0.0.1,IP:::1";
    if (!addExtension(cert.get(), NID_subject_alt_name, names) ||
        !addExtension(cert.get(), NID_ext_key_usage, "serverAuth,clientAuth") ||
        X509_sign(cert.get(), key, EVP_sha256()) == 0)
        return nullptr;
    return cert;
}

// Writes `write`'s PEM into a new file of mode `mode`; an existing file is left alone.
template <class Write>
bool writeNewPem(const QString& path, mode_t mode, Write write, QString& error) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        error = QStringLiteral("cannot create %1: %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Once fdopen succeeds, the stream owns the descriptor and fclose closes it.
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        ::close(fd);
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    const bool written = write(file);
    // fclose flushes buffered output, so a write error may surface only here; that is why both
    // results are checked.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool writeSelfSignedCertificate(const QString& certificatePath, const QString& keyPath,
                                const QString& hostName, QString& error) {
    // An empty host name becomes "localhost" for both the CN and the first DNS name.
    const QByteArray host = hostName.isEmpty() ? QByteArray("localhost") : hostName.toUtf8();
    const KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) {
        error = openSslReason("key");
        return false;
    }
    const CertPtr cert = makeCertificate(key.get(), host);
    if (!cert) {
        error = openSslReason("certificate");
        return false;
    }
    if (!writeNewPem(
            keyPath, 0600,
            [&](std::FILE* f) {
                return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) ==
                       1;
            },
            error))
        return false;
    if (!writeNewPem(
            certificatePath, 0644, [&](std::FILE* f) { return PEM_write_X509(f, cert.get()) == 1; },
            error)) {
        // Only the key written just before is removed; it was created by this call through O_EXCL.
        QFile::remove(keyPath);
        return false;
    }
    return true;
}
