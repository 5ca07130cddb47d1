// The program's own certificate and the checks made on key files and fingerprints before a
// session goes active.
#include "redirector/net/OwnCertificate.h"
#include "redirector/net/PeerFingerprint.h"
#include "redirector/net/TlsPolicy.h"
#include "tests/redirector/net/TestCertificates.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

class OwnCertificateTest : public TempDirTest {
protected:
    // Points m_own at the temporary folder, so each test makes its certificate and key there.
    void SetUp() override {
        TempDirTest::SetUp();
        m_own.setFolder(dir());
    }
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Keeps only the permission bits, so it can be compared with values such as 0600.
    static mode_t mode(const QString& path) {
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 0777;
    }
    // What printOwnFingerprint writes on the stream given, and its exit code.
    static std::pair<int, QString> printed(const QString& folder, bool toError) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int code = printOwnFingerprint(folder, out, err);
        std::FILE* read = toError ? err : out;
        std::rewind(read);
        char line[512] = {};
        std::fgets(line, sizeof line, read);
        std::fclose(out);
        std::fclose(err);
        return {code, QString::fromUtf8(line).trimmed()};
    }

    OwnCertificate m_own;
};

// The first run makes the key with mode 0600, together with the certificate. A later fingerprint()
// returns the same value and leaves both files unchanged byte for byte.
TEST_F(OwnCertificateTest, IsMadeOnceWithAPrivateKeyAndKeptFromThenOn) {
    const auto [code, fingerprint] = printed(dir(), false);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(fingerprint, TestCertificates::fingerprint(m_own.certificatePath()));
    EXPECT_EQ(mode(m_own.keyPath()), 0600u);
    const QByteArray key = contents(m_own.keyPath());
    const QByteArray certificate = contents(m_own.certificatePath());

    QString error;
    EXPECT_EQ(m_own.fingerprint(error), fingerprint) << error.toStdString();
    EXPECT_EQ(contents(m_own.keyPath()), key);
    EXPECT_EQ(contents(m_own.certificatePath()), certificate);
}

// With only the certificate left, ensure fails and names the key file instead of making a new
// pair, and the certificate stays as it was.
TEST_F(OwnCertificateTest, ALoneHalfIsNotReplaced) {
    QString error;
    ASSERT_TRUE(m_own.ensure(error));
    const QByteArray certificate = contents(m_own.certificatePath());
    ASSERT_TRUE(QFile::remove(m_own.keyPath()));
    EXPECT_FALSE(m_own.ensure(error));
    EXPECT_TRUE(error.contains(QStringLiteral("norvex.key"))) << error.toStdString();
    EXPECT_EQ(contents(m_own.certificatePath()), certificate);
}

// A plain file stands where the folder must go, so the folder cannot be made. The exit code is 1,
// and the reason, written to the error stream, names the key file.
TEST_F(OwnCertificateTest, AFolderThatCannotHoldItFailsWithTheReason) {
    QFile blocker(path(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const auto [code, message] = printed(path(QStringLiteral("file/sub")), true);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(message.contains(QStringLiteral("norvex.key"))) << message.toStdString();
}

// Any group or other bit on the key makes prepare return null with a hint to chmod 600. Setting
// the mode back to 0600 lets it succeed.
TEST_F(OwnCertificateTest, AKeyOthersMayReadIsRefused) {
    QString error;
    ASSERT_TRUE(m_own.ensure(error));
    for (const mode_t open : {0640, 0604, 0660}) {
        SCOPED_TRACE(open);
        ASSERT_EQ(::chmod(QFile::encodeName(m_own.keyPath()).constData(), open), 0);
        error.clear();
        EXPECT_EQ(TlsPolicy::prepare({}, TlsPolicy::Role::Server, m_own, error), nullptr);
        EXPECT_TRUE(error.contains(QStringLiteral("chmod 600"))) << error.toStdString();
    }
    ASSERT_EQ(::chmod(QFile::encodeName(m_own.keyPath()).constData(), 0600), 0);
    error.clear();
    EXPECT_NE(TlsPolicy::prepare({}, TlsPolicy::Role::Server, m_own, error), nullptr)
        << error.toStdString();
}

// The braces fill TlsSettings in order. Judging by the reasons, the first two are a certificate
// and its key, the third a CA file, and the fourth a peer fingerprint. Each case fails with its
// own reason: a fingerprint too short, a missing file named by its path, or a certificate given
// without a key.
TEST_F(OwnCertificateTest, SettingsThatCannotWorkAreRefusedWithTheirReason) {
    const struct {
        TlsSettings settings;
        const char* reason;
    } cases[] = {
        {{{}, {}, {}, QStringLiteral("12:34")}, "not a SHA-256 fingerprint"},
        {{QStringLiteral("/nonexistent/a.crt"), QStringLiteral("/nonexistent/a.key"), {}, {}},
         "/nonexistent/a.crt"},
        {{QStringLiteral("/nonexistent/a.crt"), {}, {}, {}}, "needs its key"},
        {{{}, {}, QStringLiteral("/nonexistent/ca.crt"), {}}, "/nonexistent/ca.crt"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(TlsPolicy::prepare(c.settings, TlsPolicy::Role::Client, m_own, error), nullptr);
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

// format writes uppercase hex pairs joined by colons. parse also takes lowercase, no separators,
// spaces in place of colons, and whitespace around the text. It returns empty for empty text, a
// text one byte short, one byte too long, or one with a non-hex character.
TEST(PeerFingerprintTest, ReadsTheFormsPeopleCopy) {
    const QByteArray digest =
        QByteArray::fromHex("0dfe9d2fa642c05b78a24f390aa78b40e3975a1688a22dad5cd43193ed1e5fc8");
    const QString colons = PeerFingerprint::format(digest);
    EXPECT_EQ(colons.left(9), QStringLiteral("0D:FE:9D:"));
    for (const QString& text : {colons, colons.toLower(), QString(colons).remove(u':'),
                                QString(colons).replace(u':', u' '), u' ' + colons + u'\n'})
        EXPECT_EQ(PeerFingerprint::parse(text), digest) << text.toStdString();
    for (const QString& text :
         {QString(), colons.left(colons.size() - 3), colons + QStringLiteral(":00"),
          QString(colons).replace(0, 1, u'g')})
        EXPECT_TRUE(PeerFingerprint::parse(text).isEmpty()) << text.toStdString();
}

} // namespace
