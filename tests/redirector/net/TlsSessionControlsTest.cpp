// The session window's TLS controls: the dialog, the lock while active, and activation
// refused with a message when the key is open to others.
#include "redirector/net/TlsDialog.h"
#include "tests/redirector/net/TlsSessionTest.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using TlsSessionControlsTest = TlsSessionTest;

TEST_F(TlsSessionControlsTest, DialogShowsOwnFingerprintAndStoresOnlyOnOk) {
    // Distinct values in all four fields, so equality with the stored settings shows each one was
    // taken from the dialog.
    const TlsSettings typed{QStringLiteral("/srv/a.crt"), QStringLiteral("/srv/a.key"),
                            QStringLiteral("/srv/ca.crt"), QStringLiteral("ab:cd")};
    QString shown;
    // Cancel first, then Ok: after Cancel the settings must still differ from what was typed,
    // after Ok they must equal it.
    for (const int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        // The handler runs when the button opens the dialog: it reads the shown fingerprint, fills
        // the fields and presses one button, returning the result that press set.
        m_prompts.setNextModal([&](QDialog& dialog) {
            auto& tls = dynamic_cast<TlsDialog&>(dialog);
            shown = tls.txtOwnFingerprint->text();
            tls.txtCertificate->setText(typed.certificate);
            tls.txtKey->setText(typed.key);
            tls.txtPeerCa->setText(typed.peerCa);
            tls.txtPeerFingerprint->setText(typed.peerFingerprint);
            tls.findChild<QDialogButtonBox*>()
                ->button(result == QDialog::Accepted ? QDialogButtonBox::Ok
                                                     : QDialogButtonBox::Cancel)
                ->click();
            return tls.result();
        });
        m_window->btnTls->click();
        EXPECT_EQ(m_window->tlsSettings == typed, result == QDialog::Accepted);
    }
    // The dialog's own fingerprint must match openssl's colon-separated form for the session's own
    // certificate.
    EXPECT_EQ(shown, TestCertificates::fingerprint(OwnCertificate::shared().certificatePath()));
}

TEST_F(TlsSessionControlsTest, ControlsAreLockedWhileActive) {
    activateServer();
    // While the session is active both TLS controls are disabled; deactivating enables them again.
    EXPECT_FALSE(m_window->chkTls->isEnabled());
    EXPECT_FALSE(m_window->btnTls->isEnabled());
    m_window->Command1_Click();
    EXPECT_TRUE(m_window->chkTls->isEnabled());
    EXPECT_TRUE(m_window->btnTls->isEnabled());
}

TEST_F(TlsSessionControlsTest, KeyOpenToOthersRefusesActivationWithAMessage) {
    QString error;
    ASSERT_TRUE(OwnCertificate::shared().ensure(error));
    // Mode 0644 lets group and others read the key, which activation must refuse.
    ASSERT_EQ(::chmod(QFile::encodeName(OwnCertificate::shared().keyPath()).constData(), 0644), 0);
    m_window->TCPOption[1]->setChecked(true);
    m_window->PortNumber->setText(QStringLiteral("0"));
    m_window->Command1_Click();
    EXPECT_FALSE(m_window->isActive());
    EXPECT_TRUE(tcpStatus().startsWith(QStringLiteral("TCP/IP Status: Error - TLS: key ")))
        << tcpStatus().toStdString();
    // The message shown to the user must name the command that restricts the key.
    ASSERT_NE(m_prompts.lastQuestion(), nullptr);
    EXPECT_TRUE(m_prompts.lastQuestion()->text.contains(QStringLiteral("chmod 600")));
    // The serial side was given up again.
    EXPECT_EQ(comStatus(), QStringLiteral("COM Status: Closed"));
}

} // namespace
