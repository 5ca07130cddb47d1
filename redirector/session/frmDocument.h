#pragma once

// One redirector session: the window that ties a serial port (or a virtual port it creates)
// to a TCP/IP endpoint, with its settings, its activation toggle and its status lines.

#include "platform/ServiceAnnouncer.h"
#include "platform/SharedTimer.h"
#include "redirector/controls/SerialPortControl.h"
#include "redirector/controls/SocketArray.h"
#include "redirector/controls/VirtualSerialPort.h"
#include "redirector/monitor/SessionMonitor.h"
#include "redirector/monitor/SessionStatus.h"
#include "redirector/net/ClientAdmission.h"
#include "redirector/net/TlsSettings.h"
#include "redirector/session/ByteBuffer.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class PortControlPeer;
class SessionComPort;
class TlsPolicy;

class Prompts;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

// Everything runs on the GUI thread (pings run in the background and report back to it).
// Message boxes and dialogs go through the Prompts given to the constructor; COMn is found,
// and virtual ports are published, through its port map.
// The session is active exactly while Command1 reads "De-Activate". Closing the window
// releases the serial port, every socket and the virtual port.
class frmDocument : public QWidget {
    Q_OBJECT
public:
    explicit frmDocument(Prompts& prompts, const PortMap& ports = PortMap(),
                         QWidget* parent = nullptr);
    ~frmDocument() override;

    // ---- serial settings ----
    QGroupBox* Frame1 = nullptr;
    std::array<QLabel*, 7> Label1{};
    QComboBox* Combo2 = nullptr;        // Connector: "None", COM1 to COM256
    std::array<QComboBox*, 6> Combo1{}; // baud, parity, data, stop, flow, buffer size
    QCheckBox* chkVPort = nullptr;
    QCheckBox* BufferSerData = nullptr;
    QCheckBox* WaitForCr = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtTimeoutValue = nullptr;

    // ---- network settings ----
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 2> TCPOption{}; // 0 client, 1 server
    QCheckBox* chkUDP = nullptr;
    QCheckBox* chkRemoteControl = nullptr; // remote port control (RFC 2217) on TCP connections
    QCheckBox* chkTls = nullptr;           // TLS on TCP connections
    QPushButton* btnTls = nullptr;         // the TLS files and peer rule
    QLabel* Label2 = nullptr;
    QLineEdit* IPAddress = nullptr; // client layout
    QComboBox* LocalIP = nullptr;   // server layout, in the same place
    QLabel* Label3 = nullptr;
    QLineEdit* PortNumber = nullptr;
    QPushButton* Command2 = nullptr; // I/O options
    QPushButton* btnLogin = nullptr; // login options; never shown
    QPushButton* Command1 = nullptr; // Activate / De-Activate

    // ---- status ----
    std::array<QLabel*, 2> StatusBar1{}; // 0 serial side, 1 network side
    std::array<QLabel*, 2> Shape1{};     // activity indicators, serial first

    // ---- monitoring ----
    QLineEdit* txtSessionName = nullptr; // shown in the caption instead of the COM port
    QLineEdit* txtTraceFile = nullptr;   // empty: no trace; %n session number, %p "COM3"
    QLabel* lblCounters = nullptr;
    static constexpr int MaxSessionNameLength = 40;

    // ---- timers and outside controls ----
    QTimer* Timer1 = nullptr;      // 5000 ms, client reconnection
    SharedTimer* Timer2 = nullptr; // 50 ms, runs for the window's whole life
    SerialPortControl MSComm1;
    SocketArray Winsock1;
    VirtualSerialPort VSPort1;

    // ---- run-time state ----
    bool UdpMode = false;
    std::int16_t ServerMode = 0;
    std::int16_t ComPortNumber = 0;
    QString LocalAddress;
    ByteBuffer MyBuffer;
    ByteBuffer SerialOutBuffer;
    std::int32_t IdleTicks = 0;
    std::int32_t HighestSocketIndex = 0;
    std::int32_t ConnectedClients = 0;
    std::int32_t LedTicks = 0;
    bool InCloseHandler = false;

    // ---- options carried through OptionTransfer ----
    std::int16_t AllowMultiConnect = 1;
    std::int16_t ServerSerialOptions = 0;
    std::int16_t ServerTCPOptions = 0;
    std::int16_t ClientOptions = 0;
    std::int16_t ConnectOnVirtualOpen = 1;
    QString UserPrompt;
    QString UserPromptResponse;
    QString PasswordPrompt;
    QString PasswordPromptResponse;
    QString AllowedClients;      // addresses and CIDR ranges; empty: everyone
    std::int16_t MaxClients = 0; // 0: MaxClientSockets
    std::int16_t Announce = 0;
    TlsSettings tlsSettings;

    // The remote-ping tick counter shared by every session of the program.
    static inline std::int32_t PingTicks = 0;
    // Client sockets of a server session at most, so that descriptors cannot run out; a
    // connection beyond them is refused.
    static constexpr int MaxClientSockets = 512;

    // Pings one dotted address within the time-out: 0 on success, else a status code. Runs
    // on a background thread.
    using PingRoutine = std::function<std::int32_t(const QString& address, int timeoutMs)>;
    void setPingRoutine(PingRoutine routine) { m_ping = std::move(routine); }

    bool isActive() const;
    // A session window's caption: "COM3 - Serial to TCP/IP", "New - Serial to TCP/IP".
    static QString captionFor(const QString& name);

    // ---- handlers and operations ----
    void Command1_Click();
    void TCPOption_Click(std::int16_t Index);
    void Command2_Click();
    void btnLogin_Click();
    void btnTls_Click();
    void PortNumber_Change();
    void Getstatus();
    void UpdateStatus();

    // ---- data path ----
    std::int32_t Add2MyBuffer(const QByteArray& Bytes);
    QByteArray ReadFromMyBuffer(std::int32_t& NumBytes);
    std::int32_t Add2SerialOutBuffer(const QByteArray& Bytes);
    QByteArray ReadFromSerialOutBuffer(std::int32_t& NumBytes);
    void MSComm1_OnComm();
    void Winsock1_Connect(int Index);
    void Winsock1_ConnectionRequest(int Index, int requestID);
    void Winsock1_DataArrival(int Index, int bytesTotal);
    void Winsock1_Close(int Index);
    void Winsock1_Error(int Index, qint16 Number, const QString& Description);
    void VSPort1_OpenClose(bool opened);
    void VSPort1_DataReceived();
    void Timer1_Timer();
    void Timer2_Timer();
    // Whether socket `index` of Winsock1 is connected.
    bool isConnected(int index);

    // ---- status and error log ----
    void LogErrors(const QString& Desc);
    void Frame2_DblClick();
    // Looks again, every 5000 ms, for a serial device that went away while active.
    QTimer* reopenTimer() const { return m_reopenTimer; }
    static constexpr int HighestPort = 65535; // the largest port number a session takes

    // ---- monitoring ----
    // Counters since the last activation, and the trace.
    const SessionCounters& counters() const { return m_monitor.counters(); }
    SessionMonitor& monitor() { return m_monitor; }
    // "↑1.2 MB ↓340 kB": bytes to the network and to the serial side.
    QString countersText() const;
    // The session's place among the main window's sessions, from 1.
    int sessionNumber() const;
    // The trace file with %n and %p filled in; empty when off.
    QString tracePath() const;
    // What `norvex --status` reports of this session, numbered `number`.
    SessionStatus statusReport(int number);
    // Closes a client of a server session as the client list's Disconnect does.
    void disconnectClient(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillLists();
    void activate();
    void deactivate();
    bool openSerialPort();
    void closeSerialPort();
    bool createVirtualPort();
    bool deleteVirtualPort();
    bool prepareNetwork();
    bool networkFailed(const QString& description);
    // A TCP client session whose remote port reads as 0: told on the status line, in the
    // error log and in a message box; the session stays inactive.
    void refuseRemotePortZero();
    // "Listening...", with the port the system chose when the box asks for port 0.
    QString listeningStatus();
    void sizeBuffers();
    void setSettingsEnabled(bool enabled);
    void showComStatus(const QString& state);
    void showTcpStatus(const QString& state);
    void releaseControls();
    void connectDataPath();
    void resetDataPath();

    // serial side (physical or virtual port)
    int serialSideWaiting();
    QByteArray readSerialSide(int maxBytes);
    void discardSerialSide();
    void takeSerialInput(bool discardWhileDisconnected);
    void resumeSerialInput();
    int serialDrain(); // bytes handed to the port
    void serialPortLost();
    void reopenSerialPort();
    int virtualPortOutput();
    int packetSize() const;

    // TCP/IP side
    std::vector<int> dispatchTargets();
    bool networkCanTake();
    void dispatchToNetwork(const QByteArray& bytes);
    void sendToPeer(int index, const QByteArray& bytes);
    bool takeNetworkInput(int index);
    void pumpNetworkToSerial();
    int firstConnectedClient();
    void peerClosed(int index);
    void finishDeferredCloses();
    void idleFlush();
    void pingCheck();

    // remote port control (RFC 2217)
    void startPortControl(int index);
    void endPortControl(int index);
    bool openComPortControl();
    void restoreOwnSettings();
    QByteArray fromPeer(int index, const QByteArray& wire);
    qsizetype peerBacklog(int index);
    void portControlTick();
    void followVirtualPortSettings();
    void showLineSettings(const SerialLineSettings& line);
    void refreshPortControlStatus();
    bool portControlActive() const;
    // After "Connected": " (TLS)", " (RFC 2217)", " (TLS, RFC 2217)" or nothing.
    QString portControlSuffix() const;
    int serialDescriptor() const;
    SerialLineSettings serialSideSettings() const;

    // client admission
    bool prepareAdmission();
    bool admitClient(int requestID);

    // announcement on the local network
    void startAnnouncement();
    void endAnnouncement();
    // TLS: the policy of this activation's TCP connections; null for plain ones
    bool prepareTls(QString& error);

    // monitoring
    QLayout* buildMonitorControls();
    // The caption names the session by its name, else by `portName`.
    void showCaption(const QString& portName);
    void showCounters();
    void startMonitor();
    void monitorConnection(int index);
    void forwardToNetwork(const QByteArray& block);

    // status
    void setLamp(int index, bool active);
    void showClientCount();
    QString errorLogSessionText();

    Prompts& m_prompts;
    QTimer* m_reopenTimer = nullptr; // a lost serial device is looked for again
    bool m_networkInputHeld = false; // a socket holds data SerialOutBuffer had no room for
    std::set<int> m_closingSockets;  // peers gone, their last bytes not yet taken
    bool m_pingRunning = false;
    PingRoutine m_ping;
    std::array<bool, 2> m_lampActive{};

    std::map<int, std::unique_ptr<PortControlPeer>> m_portPeers; // by socket index
    std::unique_ptr<SessionComPort> m_comPort; // while a server session has such clients
    SerialLineSettings m_ownSettings;          // the session's, back when the last one leaves
    std::array<int, 5> m_ownListIndexes{};     // the lists' selections meanwhile
    int m_ownBaudEntries = 0;                  // rates a client chose are added after these
    std::optional<SerialLineSettings> m_virtualPortSettings; // the application's, as sent
    bool m_portControlShown = false;
    ClientAdmission m_admission; // read from AllowedClients and MaxClients at activation
    std::unique_ptr<ServiceAnnouncer> m_announcer; // while an announced session is active
    std::shared_ptr<const TlsPolicy> m_tlsPolicy;
    SessionMonitor m_monitor;
    QTimer* m_countersRefresh = nullptr;
    QString m_captionPortName; // the port the caption names while the session has no name
};
