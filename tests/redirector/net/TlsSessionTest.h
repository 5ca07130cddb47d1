#pragma once

// A session on a pseudo-terminal with TLS on, its own certificate in the test's folder, and
// certificates made with openssl at hand.

#include "redirector/net/OwnCertificate.h"
#include "tests/redirector/net/TestCertificates.h"
#include "tests/redirector/session/DataPathTest.h"
#include "tests/redirector/telnet/PythonScript.h"

#include <QCheckBox>
#include <QFile>

#include <optional>
#include <string>

class TlsSessionTest : public DataPathTest {
protected:
    void SetUp() override {
        DataPathTest::SetUp();
        OwnCertificate::shared().setFolder(dir());
        m_window->chkTls->setChecked(true);
    }
    void TearDown() override {
        OwnCertificate::shared().setFolder(QString());
        DataPathTest::TearDown();
    }

    // The script's next line, the session running meanwhile.
    static std::string nextLine(PythonScript& script, int timeoutMs = 20000) {
        std::optional<std::string> line;
        waitUntil([&] { return (line = script.readLine(5)).has_value(); }, timeoutMs);
        return line.value_or("(nothing: " + script.output() + ")");
    }
    void writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    TestCertificates m_certificates{dir()};
};
