/*
 * Adds quick-send buttons, send history, auto-replies and a Sequence panel to the window's two
 * send panes: serial at index 0 and network at index 1. Each pane gets a button bar under its send
 * box, a history recalled with Ctrl+Up and Ctrl+Down, and a replier that sees every received byte.
 * F1-F12 press the numbered button of whichever pane holds the focus. The Sequence panel works
 * through the window's own lists and connect buttons. A network opening completes asynchronously:
 * m_netOpening and m_awaitClient stay set until a socket signal settles it.
 */
#include "bench/shell/BenchAutomation.h"

#include "bench/automation/AutoReplyEditor.h"
#include "bench/automation/AutomationTexts.h"
#include "bench/automation/PaneAutomationSettings.h"
#include "bench/automation/QuickSendBar.h"
#include "bench/automation/QuickSendEditor.h"
#include "bench/automation/SequencePanel.h"
#include "bench/net/cmSocket.h"
#include "bench/serial/Qxcommdevice.h"
#include "bench/shell/Unitnet.h"
#include "bench/ui/BevelButton.h"
#include "bench/ui/TcmIPEdit.h"
#include "platform/ProfileFile.h"
#include "platform/Prompts.h"
#include "platform/WinsockErrors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Qt numbers F1 to F12 consecutively, so Qt::Key_F1 + key reaches them all.
constexpr int FunctionKeys = 12;
// The protocol list's items: UDP, TCP server, TCP client.
constexpr int UdpIndex = 0;
constexpr int ServerIndex = 1;
constexpr int ClientIndex = 2;

// The list's item whose text is `text`, selected through the list so that the pane applies it;
// false when the list has no such item.
bool selectText(QComboBox* list, const QString& text) {
    // findText matches exactly and case-sensitively by default, which is why openSerial
    // upper-cases the port name first.
    const int index = list->findText(text);
    if (index < 0) return false;
    list->setCurrentIndex(index);
    return true;
}

} // namespace

// The repliers capture each pane by reference, which holds because m_panes is a fixed member
// array. They read *m_texts at call time, so they follow a language change.
BenchAutomation::BenchAutomation(TFormNet& form)
    : m_form(form), m_texts(&AutomationTexts::of(form.english())) {
    m_panes[0].which = SequencePane::Serial;
    m_panes[0].keySuffix = QStringLiteral("L");
    m_panes[0].send = form.m_serialSend.get();
    m_panes[0].memo = form.MemoSend_L;
    m_panes[1].which = SequencePane::Net;
    m_panes[1].send = form.m_netSend.get();
    m_panes[1].memo = form.MemoSend;
    for (Pane& pane : m_panes) {
        pane.replier =
            std::make_unique<AutoReplier>([this, &pane](std::span<const std::uint8_t> bytes) {
                sendBytes(pane, bytes, *m_texts);
            });
        attach(pane);
    }
    // Must follow attach: loadSettings fills the bars that attach creates.
    loadSettings(ProfileFile(form.m_services.settingsPath));
    connect(form.MySocket, &TcmSocket::OnReceive, this,
            [this](QObject*, int, quint16 port, quint32 ip, const std::uint8_t* data, int length) {
                // The replier gets the sender as address:port text. The sequence transport sees
                // the same bytes.
                const std::span<const std::uint8_t> bytes(data, static_cast<std::size_t>(length));
                pane(SequencePane::Net)
                    .replier->take(bytes, TcmIPEdit::format(ip).toStdString() + ':' +
                                              std::to_string(port));
                // m_transport is created by createSequencePanel at the end of this constructor;
                // this lambda relies on it.
                m_transport->received(SequencePane::Net, bytes);
            });
    for (int key = 0; key < FunctionKeys; ++key) {
        // Parented to the window, so the keys work anywhere in it; sendFocused picks the pane.
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1 + key), &form);
        connect(shortcut, &QShortcut::activated, this, [this, key] { sendFocused(key); });
    }
    createSequencePanel();
}

BenchAutomation::~BenchAutomation() = default;

// For each pane, the stored buttons, history and reply rules replace the current ones, keyed by
// the pane's suffix.
void BenchAutomation::loadSettings(const ProfileFile& file) {
    for (Pane& pane : m_panes) {
        const PaneAutomationSettings stored = PaneAutomationSettings::read(file, pane.keySuffix);
        pane.buttons = stored.buttons;
        pane.bar->setButtons(pane.buttons);
        pane.history.setEntries(stored.history);
        pane.replier->setRules(stored.replies);
    }
}

// Bars and panel get the new texts directly. The repliers pick them up through m_texts.
void BenchAutomation::setEnglish(bool english) {
    m_texts = &AutomationTexts::of(english);
    for (Pane& pane : m_panes)
        pane.bar->setTexts(*m_texts);
    m_sequencePanel->setTexts(*m_texts);
    m_sequenceDock->setWindowTitle(m_texts->sequence);
}

void BenchAutomation::attach(Pane& pane) {
    pane.bar = new QuickSendBar(*m_texts);
    pane.bar->setObjectName(pane.which == SequencePane::Serial ? QStringLiteral("QuickSendBarL")
                                                               : QStringLiteral("QuickSendBar"));
    // Below the send row, in the pane's send area.
    qobject_cast<QVBoxLayout*>(pane.memo->parentWidget()->layout())->addWidget(pane.bar);
    connect(pane.bar, &QuickSendBar::sendRequested, this,
            [this, &pane](int index) { sendButton(pane, index); });
    connect(pane.bar, &QuickSendBar::editRequested, this, [this, &pane] { editButtons(pane); });
    connect(pane.bar, &QuickSendBar::repliesRequested, this, [this, &pane] { editReplies(pane); });
    // A press of the send button is a send from the box: remembered before the send clears it.
    connect(pane.send->button, &BevelButton::mouseDown, this, [this, &pane] { remember(pane); });
    pane.memo->installEventFilter(this);
}

// Only Ctrl key presses on a pane's memo are handled. Up and Down are consumed. Return and Enter
// record the text but pass the key on.
bool BenchAutomation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::ControlModifier)) return false;
    for (Pane& pane : m_panes) {
        if (watched != pane.memo) continue;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            recall(pane, key->key() == Qt::Key_Up);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            remember(pane); // the window's own filter sends
            return false;
        default:
            return false;
        }
    }
    return false;
}

void BenchAutomation::remember(Pane& pane) {
    // Nothing is recorded while the pane's transport is closed or it sends from a file. Each entry
    // keeps the box's text with its hex flag.
    if (!pane.send->transportOpen() || pane.send->fileInput->isChecked()) return;
    pane.history.add({pane.memo->toPlainText().toStdString(), pane.send->sendAsHex->isChecked()});
}

void BenchAutomation::recall(Pane& pane, bool older) {
    const SendHistoryEntry current{pane.memo->toPlainText().toStdString(),
                                   pane.send->sendAsHex->isChecked()};
    // Only older gets the box's present contents; when there is no entry in that direction the box
    // is left alone.
    const std::optional<SendHistoryEntry> entry =
        older ? pane.history.older(current) : pane.history.newer();
    if (!entry) return;
    // The box takes the entry in the view it was sent from; the view switch goes through the
    // pane's own check box, so the hidden plain text follows.
    if (pane.send->sendAsHex->isChecked() != entry->hex) pane.send->sendAsHex->click();
    pane.memo->setPlainText(QString::fromStdString(entry->text));
    // The caret goes to the end so typing continues after the recalled text.
    pane.memo->moveCursor(QTextCursor::End);
}

void BenchAutomation::sendFocused(int index) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    // Focus outside both main panels, such as in the Sequence dock, sends nothing.
    if (m_form.PanelMainLeft->isAncestorOf(focus))
        sendButton(pane(SequencePane::Serial), index);
    else if (m_form.PanelMainR->isAncestorOf(focus))
        sendButton(pane(SequencePane::Net), index);
}

bool BenchAutomation::sendButton(Pane& pane, int index) {
    // With five buttons, F12 gives index 11, which is out of range and returns false without
    // touching the hint.
    if (index < 0 || index >= static_cast<int>(pane.buttons.size())) return false;
    const QuickSendButton& button = pane.buttons[static_cast<std::size_t>(index)];
    const ParsedBytes bytes = button.data.bytes();
    // A button whose data does not parse reports the parse error and sends nothing.
    const QString failure =
        bytes.ok() ? sendBytes(pane, bytes.bytes, *m_texts) : QString::fromStdString(bytes.error);
    const QString name = QString::fromStdString(button.name);
    // The hint shows either the sent message with the name and byte count, or "name: reason".
    pane.send->hint->setText(failure.isEmpty()
                                 ? m_texts->buttonSent.arg(name).arg(bytes.bytes.size())
                                 : QStringLiteral("%1: %2").arg(name, failure));
    return failure.isEmpty();
}

// Returns an empty string on success, otherwise the reason in the given texts. Any result other
// than Sent or Failed counts as no target.
QString BenchAutomation::sendBytes(Pane& pane, std::span<const std::uint8_t> bytes,
                                   const AutomationTexts& texts) {
    SendPane& send = *pane.send;
    if (!send.transportOpen())
        return pane.which == SequencePane::Serial ? texts.serialClosed : texts.socketClosed;
    switch (send.send(bytes.data(), static_cast<int>(bytes.size()), false)) {
    case GroupResult::Sent:
        return {};
    case GroupResult::Failed:
        return texts.sendFailed;
    default:
        return texts.noTarget;
    }
}

void BenchAutomation::serialReceived(std::span<const std::uint8_t> bytes) {
    // Serial replies get no sender text, unlike the socket's.
    pane(SequencePane::Serial).replier->take(bytes);
    m_transport->received(SequencePane::Serial, bytes);
}

void BenchAutomation::editButtons(Pane& pane) {
    // The editor works on a copy; the pane keeps its buttons unless the dialog is accepted.
    QuickSendEditor editor(pane.buttons, *m_texts, &m_form);
    if (m_form.m_services.prompts.runModal(editor) != QDialog::Accepted) return;
    pane.buttons = editor.buttons();
    pane.bar->setButtons(pane.buttons);
}

void BenchAutomation::editReplies(Pane& pane) {
    AutoReplyEditor editor(pane.replier->rules(), *m_texts, &m_form);
    // Counters follow the replies sent while the editor is open.
    const QMetaObject::Connection counting =
        connect(pane.replier.get(), &AutoReplier::replied, &editor, &AutoReplyEditor::countReply);
    const int result = m_form.m_services.prompts.runModal(editor);
    disconnect(counting);
    if (result == QDialog::Accepted) pane.replier->setRules(editor.rules());
}

bool BenchAutomation::saveSettings(ProfileFile& file) const {
    // Both panes are written inside one batch, stopping at the first pane that fails. True only
    // when the batch commits.
    file.beginBatch();
    for (const Pane& pane : m_panes) {
        PaneAutomationSettings settings{
            pane.buttons,
            {pane.history.entries().begin(), pane.history.entries().end()},
            pane.replier->rules()};
        if (!settings.write(file, pane.keySuffix)) return false;
    }
    return file.commitBatch();
}

// ---- the Sequence panel, talking through the window's panes ----

void BenchAutomation::createSequencePanel() {
    // Four hooks, in this order: open serial, open network, send, and close.
    m_transport = std::make_unique<PaneSequenceTransport>(PaneSequenceTransport::Hooks{
        [this](const SequenceSerialLine& line) { return openSerial(line); },
        [this](SequenceStepKind kind, const std::string& host, std::uint16_t port) {
            openNet(kind, host, port);
        },
        [this](SequencePane which, std::span<const std::uint8_t> bytes) {
            // A sequence reports its steps in its own words, as `tavrin --run` does.
            return sendBytes(pane(which), bytes, AutomationTexts::of(true)).toStdString();
        },
        [this](SequencePane which) { return closePane(which); }});
    m_sequencePanel = new SequencePanel(m_form.m_services.prompts, *m_transport, *m_texts);
    m_sequenceDock = new QDockWidget(m_texts->sequence, &m_form);
    m_sequenceDock->setObjectName(QStringLiteral("SequenceDock"));
    m_sequenceDock->setWidget(m_sequencePanel);
    m_form.addDockWidget(Qt::RightDockWidgetArea, m_sequenceDock);
    // Hidden until its toggle action, added to the M02 menu, shows it.
    m_sequenceDock->hide();
    m_sequenceDock->toggleViewAction()->setObjectName(QStringLiteral("MN_SequencePanel"));
    m_form.M02->addAction(m_sequenceDock->toggleViewAction());

    TcmSocket* socket = m_form.MySocket;
    // A client's opening succeeds when its socket becomes active. A listening server waits for
    // OnAccept instead. settleNet ignores both when no opening is pending.
    connect(socket, &TcmSocket::OnActiveChanged, this, [socket, this] {
        if (socket->Active() && !m_awaitClient) settleNet({});
    });
    connect(socket, &TcmSocket::OnAccept, this, [this] { settleNet({}); });
    connect(socket, &TcmSocket::OnError, this,
            [socket, this](QObject*, int code, const QString& text) {
                // Would-block is no failure; an error while the socket stays open is not the
                // opening's.
                if (code != 0 && code != winsock::WsaEWouldBlock && !socket->Active())
                    settleNet(std::to_string(code) + " " + text.toStdString());
            });
}

std::string BenchAutomation::openSerial(const SequenceSerialLine& line) {
    // The pane's own lists set the line, so the window shows what the sequence opened.
    if (m_form.QxCommDevice1->Active()) m_form.cmBtn_NetConnect_LClick();
    const QString port = QString::fromStdString(line.port).toUpper();
    const char parities[] = {'N', 'O', 'E'};
    const auto parity = std::find(std::begin(parities), std::end(parities), line.parity);
    // The port and rate must be items of their lists, parity one of N, O, E, and data bits 5-8.
    if (!selectText(m_form.cbSerial, port) ||
        !selectText(m_form.cbWave, QString::number(line.baud)) || parity == std::end(parities) ||
        line.dataBits < 5 || line.dataBits > 8)
        return "the serial pane offers COM1-COM16, its listed rates and parity N, O or E "
               "(tavrin --run takes any)";
    // Indices follow the lists' order: parity E is index 2, and 8 data bits is index 3. Any
    // stop-bit value but 2 selects the first item.
    m_form.cbCheck->setCurrentIndex(static_cast<int>(parity - std::begin(parities)));
    m_form.cbData->setCurrentIndex(line.dataBits - 5);
    m_form.cbStop->setCurrentIndex(line.stopBits == 2 ? 1 : 0);
    m_form.cmBtn_NetConnect_LClick();
    // The second click opens the port; the result is read back from the device.
    return m_form.QxCommDevice1->Active() ? std::string() : "the port did not open";
}

void BenchAutomation::openNet(SequenceStepKind kind, const std::string& host, std::uint16_t port) {
    // The toggle closes an open socket first.
    if (m_form.MySocket->Active()) m_form.cmBtn_NetConnectClick();
    const bool client = kind == SequenceStepKind::OpenTcp;
    const bool server = kind == SequenceStepKind::ListenTcp;
    m_form.ComboBox_Protocol->setCurrentIndex(client   ? ClientIndex
                                              : server ? ServerIndex
                                                       : UdpIndex);
    // Only localhost is turned into a dotted address; other host names go to the box unchanged.
    const QString address =
        host == "localhost" ? QStringLiteral("127.0.0.1") : QString::fromStdString(host);
    if (client) {
        m_form.cmIPEdit_Local->SetIPstr(address);
        m_form.Edit_PortNUM->setText(QString::number(port));
    } else if (kind == SequenceStepKind::OpenUdp) {
        // UDP binds local port 0 and sends to the target address and port.
        m_form.Edit_PortNUM->setText(QStringLiteral("0"));
        m_form.cmIPEdit_Target->SetIPstr(address);
        m_form.Edit_PortNUM2->setText(QString::number(port));
    } else {
        m_form.Edit_PortNUM->setText(QString::number(port));
    }
    // Set before the click because socket signals raised during it may already settle the opening.
    m_netOpening = true;
    m_awaitClient = server;
    m_form.cmBtn_NetConnectClick();
    if (client) return; // the connection's outcome comes later
    // UDP is settled at once. A server that is listening is settled only by its first accepted
    // client.
    if (!m_form.MySocket->Active())
        settleNet("cannot open the socket");
    else if (!server)
        settleNet({});
}

void BenchAutomation::settleNet(const std::string& failure) {
    // Each opening is reported once; later signals are ignored until openNet runs again.
    if (!m_netOpening) return;
    m_netOpening = m_awaitClient = false;
    m_transport->opened(SequencePane::Net, failure);
}

std::string BenchAutomation::closePane(SequencePane which) {
    // Clearing the pending opening keeps a later socket signal from being reported as its outcome.
    m_netOpening = m_awaitClient = false;
    if (which == SequencePane::Serial) {
        if (!m_form.QxCommDevice1->Active()) return "the serial port is not open";
        m_form.cmBtn_NetConnect_LClick();
        return {};
    }
    if (!m_form.MySocket->Active()) return "the socket is not open";
    m_form.cmBtn_NetConnectClick();
    return {};
}
