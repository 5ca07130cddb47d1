/*
 * Builds the TLS options form: four editable rows prefilled from the settings, and a read-only row
 * with this program's fingerprint and a button that copies it. The settings are held by reference
 * and written only through store(), which OK runs before accepting; Cancel closes without touching
 * them.
 */
#include "redirector/net/TlsDialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TlsDialog::TlsDialog(TlsSettings& settings, const QString& ownFingerprint, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle(QStringLiteral("TLS Options"));
    auto* form = new QFormLayout(this);
    // Each row's placeholder says what an empty field means, so a blank entry reads as a choice.
    const auto field = [&](const QString& label, const QString& value, const QString& hint) {
        auto* edit = new QLineEdit(value, this);
        edit->setPlaceholderText(hint);
        form->addRow(label, edit);
        return edit;
    };
    const QString own = QStringLiteral("this program's own");
    txtCertificate = field(QStringLiteral("&Certificate (PEM):"), settings.certificate, own);
    txtKey = field(QStringLiteral("&Key (PEM):"), settings.key, own);
    txtPeerCa = field(QStringLiteral("Peer &CA (PEM):"), settings.peerCa,
                      QStringLiteral("none: the system's CAs for a server"));
    txtPeerFingerprint = field(QStringLiteral("Peer &fingerprint (SHA-256):"),
                               settings.peerFingerprint, QStringLiteral("none"));

    txtOwnFingerprint = new QLineEdit(ownFingerprint, this);
    txtOwnFingerprint->setReadOnly(true);
    auto* copy = new QPushButton(QStringLiteral("Co&py"), this);
    // The clipboard gets the field's current text, which stays the fingerprint passed in because
    // the field cannot be edited.
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(txtOwnFingerprint->text()); });
    auto* ownRow = new QHBoxLayout;
    ownRow->addWidget(txtOwnFingerprint, 1);
    ownRow->addWidget(copy);
    form->addRow(QStringLiteral("Own fingerprint:"), ownRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // store() runs before accept(), so a caller reading the settings once exec() returns sees the
    // new values.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        store();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // The width is measured in digit widths with room for 96 of them, so a long fingerprint shows
    // whole.
    txtOwnFingerprint->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 96);
}

void TlsDialog::store() {
    // Each field is trimmed, so a pasted path or fingerprint with stray spaces is stored without
    // them.
    m_settings.certificate = txtCertificate->text().trimmed();
    m_settings.key = txtKey->text().trimmed();
    m_settings.peerCa = txtPeerCa->text().trimmed();
    m_settings.peerFingerprint = txtPeerFingerprint->text().trimmed();
}
