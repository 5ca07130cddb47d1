// What the session shows and records: the activity indicators, the connected clients, the
// error log and the program started on errors.
#include "redirector/session/frmDocument.h"

#include "platform/Prompts.h"
#include "redirector/session/ErrorLog.h"
#include "redirector/tools/GlobalSettings.h"
#include "redirector/tools/StringTable.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// setLamp swaps these exact texts inside the lamp's existing style sheet, so that sheet must spell
// its colour the same way; a sheet without either text is left as it was.
const QString Green = QStringLiteral("rgb(0, 255, 0)");
const QString Red = QStringLiteral("rgb(255, 0, 0)");

} // namespace

// An active lamp turns red and an idle one green. m_lampActive remembers each lamp's last state,
// so a repeated call with the same state returns before the sheet is read or set again.
void frmDocument::setLamp(int index, bool active) {
    const auto i = static_cast<std::size_t>(index);
    // Restyling is costly, and data arrives far more often than the colour changes.
    if (m_lampActive[i] == active) return;
    m_lampActive[i] = active;
    QString style = Shape1[i]->styleSheet();
    style.replace(active ? Green : Red, active ? Red : Green);
    Shape1[i]->setStyleSheet(style);
}

// Only a double-click on Frame2 is taken here, and it stops there; every other event goes on to
// the base filter.
bool frmDocument::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Frame2 && event->type() == QEvent::MouseButtonDblClick) {
        Frame2_DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Always describes socket 0. Any nonzero ServerMode counts as server and gives the local port;
// zero gives the remote host and port.
QString frmDocument::errorLogSessionText() {
    const SocketControl& socket = Winsock1[0];
    QString text = QStringLiteral("Velmar IP Address: ") + LocalAddress + QStringLiteral(", ");
    if (ServerMode != 0)
        return text + QStringLiteral("Server Mode, Local Port: ") +
               QString::number(socket.localPort());
    return text + QStringLiteral("Client Mode, Remote Host: ") + socket.remoteHost() +
           QStringLiteral(", RemotePort: ") + QString::number(socket.remotePort());
}

// The monitor gets every error. The file log needs the LogErrors setting, while the error program
// starts on each error whenever OnErrorRunApp is set, even with logging off.
void frmDocument::LogErrors(const QString& Desc) {
    const GlobalSettings& settings = GlobalSettings::shared();
    ErrorLog& log = ErrorLog::shared();
    m_monitor.event("Error: " + Desc.toStdString());
    if (settings.LogErrors != 0) log.append(Desc, errorLogSessionText());
    if (!settings.OnErrorRunApp.isEmpty()) log.runProgram(settings.OnErrorRunApp);
}
