// TLS on the session's TCP connections: the dialog for its files and peer rule, the policy
// made at activation, and the status lines' "(TLS)".
#include "redirector/session/frmDocument.h"

#include "platform/Prompts.h"
#include "redirector/net/OwnCertificate.h"
#include "redirector/net/TlsDialog.h"
#include "redirector/net/TlsPolicy.h"
#include "redirector/tools/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

void frmDocument::btnTls_Click() {
    QString error;
    QString own = OwnCertificate::shared().fingerprint(error);
    if (own.isEmpty()) own = error;
    TlsDialog dialog(tlsSettings, own, this);
    m_prompts.runModal(dialog);
}

bool frmDocument::prepareTls(QString& error) {
    m_tlsPolicy.reset();
    Winsock1[0].setTlsPolicy(nullptr);
    if (UdpMode || !chkTls->isChecked()) return true;
    const auto role = TCPOption[1]->isChecked() ? TlsPolicy::Role::Server : TlsPolicy::Role::Client;
    m_tlsPolicy = TlsPolicy::prepare(tlsSettings, role, OwnCertificate::shared(), error);
    if (!m_tlsPolicy) {
        error = QStringLiteral("TLS: ") + error;
        // A key open to others or a missing file needs the user's hand, also in a service
        // (where the box becomes a line on standard error).
        m_prompts.messageBox(this, error, captionFor(Combo2->currentText()),
                             Prompts::MbOk | Prompts::MbIconError);
        return false;
    }
    if (role == TlsPolicy::Role::Client) Winsock1[0].setTlsPolicy(m_tlsPolicy);
    return true;
}

QString frmDocument::portControlSuffix() const {
    const QString portControl = LoadResString(5131); // "(RFC 2217)"
    if (!m_tlsPolicy) return portControlActive() ? u' ' + portControl : QString();
    if (!portControlActive()) return QStringLiteral(" (TLS)");
    return QStringLiteral(" (TLS, ") + portControl.mid(1);
}
