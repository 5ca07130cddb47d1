// Client admission of a server session: the allow list and the client limit are read when the
// session is activated, and every connection offered is weighed before it is taken, so that a
// refused peer never gets a byte read or sent.
#include "redirector/session/frmDocument.h"

#include "platform/Prompts.h"
#include "redirector/tools/StringTable.h"

#include <QCheckBox>
#include <QRadioButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

QString addressText(const sockaddr_storage& peer) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* address =
        peer.ss_family == AF_INET6
            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr)
            : &reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr;
    if (::inet_ntop(peer.ss_family, address, text, sizeof text) == nullptr) return QString();
    return QString::fromLatin1(text);
}

} // namespace

bool frmDocument::prepareAdmission() {
    // Only TCP server sessions have connections to admit.
    if (!TCPOption[1]->isChecked() || UdpMode) return true;
    m_admission.setMaxClients(MaxClients);
    std::string badEntry;
    if (m_admission.setAllowedClients(AllowedClients.toStdString(), badEntry)) return true;
    const QString message = QStringLiteral("Allowed clients: \"%1\" is neither an address nor a "
                                           "CIDR range")
                                .arg(QString::fromStdString(badEntry));
    showTcpStatus(LoadResString(5099) + u' ' + message);
    m_prompts.messageBox(this, message, LoadResString(5103), Prompts::MbOk | Prompts::MbIconError);
    return false;
}

bool frmDocument::admitClient(int requestID) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // A connection whose peer cannot be told is already gone: nothing to admit.
    if (::getpeername(requestID, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
    switch (m_admission.admit(reinterpret_cast<const sockaddr*>(&peer), ConnectedClients)) {
    case ClientAdmission::Verdict::Admitted:
        return true;
    case ClientAdmission::Verdict::NotAllowed:
        LogErrors(QStringLiteral("Client refused: ") + addressText(peer));
        return false;
    case ClientAdmission::Verdict::OverLimit:
        LogErrors(QStringLiteral("Client refused (limit %1): ").arg(m_admission.clientLimit()) +
                  addressText(peer));
        return false;
    }
    return false;
}
