/*
 * Sets up a session window and handles its controls outside the data path. The constructor builds
 * the widgets, offers the server role only when the first socket has a local address, creates the
 * timers and then wires the data path. The option and login buttons copy fields into the shared
 * OptionTransfer, run a modal dialog and copy the fields back unless the dialog marks itself
 * cancelled. Closing the window stops the timers, ends the announcement and releases the serial
 * port, the sockets and the virtual port.
 */
#include "redirector/session/frmDocument.h"

#include "platform/ModemLines.h"
#include "platform/Prompts.h"
#include "redirector/session/OptionTransfer.h"
#include "redirector/session/PortControlPeer.h"
#include "redirector/session/SessionComPort.h"
#include "redirector/session/frmClientOptions.h"
#include "redirector/session/frmLogin.h"
#include "redirector/session/frmServerOptions.h"
#include "redirector/tools/LoadResource.h"
#include "redirector/tools/LocalAddressList.h"
#include "redirector/tools/NumericValue.h"
#include "redirector/tools/PingCode.h"
#include "redirector/tools/StringTable.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Both the client reconnection timer and the lost-device reopen timer fire at this interval.
constexpr int ReconnectMs = 5000;
// The period of the shared Timer2 tick that calls Timer2_Timer.
constexpr int TickMs = 50;

} // namespace

frmDocument::frmDocument(Prompts& prompts, const PortMap& ports, QWidget* parent)
    : QWidget(parent), MSComm1(ports, ModemLines::system()), VSPort1(ports), m_prompts(prompts),
      m_ping(&PingRemote) {
    buildControls();
    ApplyResourceStrings(this);
    MSComm1.setReceiveMode(SerialPortControl::ReceiveEvents);
    fillLists();
    LocalAddressList(LocalIP);
    // Listening on every interface: every IPv4 address, or every address at all.
    LocalIP->addItems({QStringLiteral("0.0.0.0"), QStringLiteral("::")});
    // The first socket's local address decides whether the server role is offered at all.
    LocalAddress = Winsock1[0].localIP();
    if (!LocalAddress.isEmpty()) {
        LocalIP->setEditText(LocalAddress);
        TCPOption[1]->setEnabled(true);
    } else {
        // No server role without a local address.
        TCPOption[1]->setEnabled(false);
        ServerMode = 0;
    }

    Timer1 = new QTimer(this);
    Timer1->setInterval(ReconnectMs);
    // Shared with every other session: hundreds of sessions tick on one timer.
    Timer2 = new SharedTimer(this);
    Timer2->setInterval(TickMs);
    Timer2->start();
    m_reopenTimer = new QTimer(this);
    m_reopenTimer->setInterval(ReconnectMs);
    // connectDataPath connects Timer1 and m_reopenTimer, so it has to run after both are created.
    connectDataPath();

    connect(Command1, &QPushButton::clicked, this, &frmDocument::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDocument::Command2_Click);
    connect(btnLogin, &QPushButton::clicked, this, &frmDocument::btnLogin_Click);
    connect(btnTls, &QPushButton::clicked, this, &frmDocument::btnTls_Click);
    connect(PortNumber, &QLineEdit::textChanged, this, &frmDocument::PortNumber_Change);
    // Selecting a button by code (as loading a session file does) switches the layout too.
    for (std::int16_t index : {0, 1})
        connect(TCPOption[static_cast<std::size_t>(index)], &QRadioButton::toggled, this,
                [this, index](bool checked) {
                    if (checked) TCPOption_Click(index);
                });
}

// Routes every control event to its handler. The outputTaken signals of both the physical and the
// virtual port restart the network-to-serial pump, and a socket's send progress resumes taking
// serial input, so each direction starts moving again once the other side has room.
void frmDocument::connectDataPath() {
    connect(Timer1, &QTimer::timeout, this, &frmDocument::Timer1_Timer);
    Timer2->onTimeout([this] { Timer2_Timer(); });
    connect(m_reopenTimer, &QTimer::timeout, this, &frmDocument::reopenSerialPort);
    connect(&MSComm1, &SerialPortControl::commEvent, this, &frmDocument::MSComm1_OnComm);
    connect(&MSComm1, &SerialPortControl::outputTaken, this, &frmDocument::pumpNetworkToSerial);
    connect(&MSComm1, &SerialPortControl::portLost, this, &frmDocument::serialPortLost);
    connect(&Winsock1, &SocketArray::Connect, this, &frmDocument::Winsock1_Connect);
    connect(&Winsock1, &SocketArray::ConnectionRequest, this,
            &frmDocument::Winsock1_ConnectionRequest);
    connect(&Winsock1, &SocketArray::DataArrival, this, &frmDocument::Winsock1_DataArrival);
    connect(&Winsock1, &SocketArray::Close, this, &frmDocument::peerClosed);
    connect(&Winsock1, &SocketArray::Error, this, &frmDocument::Winsock1_Error);
    connect(&Winsock1, &SocketArray::SendProgress, this, &frmDocument::resumeSerialInput);
    connect(&VSPort1, &VirtualSerialPort::openedChanged, this, &frmDocument::VSPort1_OpenClose);
    connect(&VSPort1, &VirtualSerialPort::dataReceived, this, &frmDocument::VSPort1_DataReceived);
    connect(&VSPort1, &VirtualSerialPort::outputTaken, this, &frmDocument::pumpNetworkToSerial);
    Frame2->installEventFilter(this);
}

QString frmDocument::captionFor(const QString& name) {
    return name + QStringLiteral(" - ") + LoadResString(5120);
}

bool frmDocument::isActive() const {
    // Activity is read from Command1's caption, so only activation and deactivation may change
    // that text; activation takes it from resource 5118, the same string compared here, so a
    // translated table still agrees.
    return Command1->text() == LoadResString(5118);
}

void frmDocument::TCPOption_Click(std::int16_t Index) {
    const bool server = Index == 1;
    // The client's address box and the server's local address list share one place, so exactly one
    // of them is visible.
    IPAddress->setHidden(server);
    LocalIP->setVisible(server);
    Label2->setText(LoadResString(server ? 5106 : 5104));
    Label3->setText(LoadResString(server ? 5107 : 5105));
}

void frmDocument::PortNumber_Change() {
    // Warns on each edit whose value passes 65535 but keeps the text: typing 70000 warns once the
    // fifth digit arrives. The range is checked again at activation.
    if (numericValue(PortNumber->text()) > HighestPort)
        m_prompts.messageBox(this, LoadResString(5102), LoadResString(5103), Prompts::MbOk);
}

void frmDocument::Command2_Click() {
    OptionTransfer& options = OptionTransfer::shared();
    // The server dialog gets the six server fields; the client dialog gets only ClientOptions and
    // ConnectOnVirtualOpen.
    if (TCPOption[1]->isChecked()) {
        options.AllowMultiConnect = AllowMultiConnect;
        options.ServerSerialOptions = ServerSerialOptions;
        options.ServerTCPOptions = ServerTCPOptions;
        options.AllowedClients = AllowedClients;
        options.MaxClients = MaxClients;
        options.Announce = Announce;
        frmServerOptions dialog(options, this);
        m_prompts.runModal(dialog);
        // A -1 in AllowMultiConnect is taken as a cancelled dialog, and nothing is copied back.
        if (options.AllowMultiConnect != -1) {
            AllowMultiConnect = options.AllowMultiConnect;
            ServerSerialOptions = options.ServerSerialOptions;
            ServerTCPOptions = options.ServerTCPOptions;
            AllowedClients = options.AllowedClients;
            MaxClients = options.MaxClients;
            Announce = options.Announce;
        }
        return;
    }
    options.ClientOptions = ClientOptions;
    options.ConnectOnVirtualOpen = ConnectOnVirtualOpen;
    frmClientOptions dialog(options, this);
    m_prompts.runModal(dialog);
    // The same rule applies here, with ClientOptions as the marker.
    if (options.ClientOptions != -1) {
        ClientOptions = options.ClientOptions;
        ConnectOnVirtualOpen = options.ConnectOnVirtualOpen;
    }
}

void frmDocument::btnLogin_Click() {
    OptionTransfer& options = OptionTransfer::shared();
    options.UserPrompt = UserPrompt;
    options.UserPromptResponse = UserPromptResponse;
    options.PasswordPrompt = PasswordPrompt;
    options.PasswordPromptResponse = PasswordPromptResponse;
    frmLogin dialog(options, this);
    m_prompts.runModal(dialog);
    // A cancelled login dialog leaves the four prompt strings untouched.
    if (!options.LoginCancelled) {
        UserPrompt = options.UserPrompt;
        UserPromptResponse = options.UserPromptResponse;
        PasswordPrompt = options.PasswordPrompt;
        PasswordPromptResponse = options.PasswordPromptResponse;
    }
}

// Copies twelve option fields into the shared OptionTransfer. UpdateStatus copies the same twelve
// back, so the two must stay in step when an option is added.
void frmDocument::Getstatus() {
    OptionTransfer& options = OptionTransfer::shared();
    options.AllowMultiConnect = AllowMultiConnect;
    options.ServerSerialOptions = ServerSerialOptions;
    options.ServerTCPOptions = ServerTCPOptions;
    options.ClientOptions = ClientOptions;
    options.ConnectOnVirtualOpen = ConnectOnVirtualOpen;
    options.UserPrompt = UserPrompt;
    options.UserPromptResponse = UserPromptResponse;
    options.PasswordPrompt = PasswordPrompt;
    options.PasswordPromptResponse = PasswordPromptResponse;
    options.AllowedClients = AllowedClients;
    options.MaxClients = MaxClients;
    options.Announce = Announce;
}

void frmDocument::UpdateStatus() {
    const OptionTransfer& options = OptionTransfer::shared();
    AllowMultiConnect = options.AllowMultiConnect;
    ServerSerialOptions = options.ServerSerialOptions;
    ServerTCPOptions = options.ServerTCPOptions;
    ClientOptions = options.ClientOptions;
    ConnectOnVirtualOpen = options.ConnectOnVirtualOpen;
    UserPrompt = options.UserPrompt;
    UserPromptResponse = options.UserPromptResponse;
    PasswordPrompt = options.PasswordPrompt;
    PasswordPromptResponse = options.PasswordPromptResponse;
    AllowedClients = options.AllowedClients;
    MaxClients = options.MaxClients;
    Announce = options.Announce;
}

// The state follows the serial side's fixed label after a space and replaces the whole line.
void frmDocument::showComStatus(const QString& state) {
    StatusBar1[0]->setText(LoadResString(5090) + u' ' + state);
}

void frmDocument::showTcpStatus(const QString& state) {
    StatusBar1[1]->setText(LoadResString(5091) + u' ' + state);
}

void frmDocument::closeEvent(QCloseEvent* event) {
    // A closed session must leave no port busy and no link behind, whether or not the
    // window object lives on.
    releaseControls();
    event->accept();
}

void frmDocument::releaseControls() {
    // The timers stop first so that no reconnection or device reopen starts while the controls are
    // released. Unlike deactivation, this closes every socket in the array, not only those up to
    // HighestSocketIndex.
    Timer1->stop();
    m_reopenTimer->stop();
    endAnnouncement();
    MSComm1.setPortOpen(false);
    for (int i = 0; i < Winsock1.count(); ++i)
        Winsock1[i].close();
    VSPort1.deletePort();
}
