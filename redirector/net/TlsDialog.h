#pragma once

#include "redirector/net/TlsSettings.h"

#include <QDialog>

class QLineEdit;

// "TLS Options": the files a session presents and checks its peer with, the peer's
// fingerprint, and this program's own fingerprint to hand to peers. OK stores the fields in
// the settings given; Cancel leaves them.
class TlsDialog : public QDialog {
    Q_OBJECT
public:
    TlsDialog(TlsSettings& settings, const QString& ownFingerprint, QWidget* parent = nullptr);

    QLineEdit* txtCertificate = nullptr;
    QLineEdit* txtKey = nullptr;
    QLineEdit* txtPeerCa = nullptr;
    QLineEdit* txtPeerFingerprint = nullptr;
    QLineEdit* txtOwnFingerprint = nullptr; // read-only, to copy

private:
    void store();

    TlsSettings& m_settings;
};
