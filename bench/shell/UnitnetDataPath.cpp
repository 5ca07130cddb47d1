// What the send and receive code of both panes works with: each pane's controls, members and
// transport gathered in one place, the serial writer and the cyclic worker.

#include "bench/datapath/LoopWait.h"
#include "bench/datapath/xiancheng02.h"
#include "bench/net/cmSocket.h"
#include "bench/serial/Qxcommdevice.h"
#include "bench/shell/ReceiveLog.h"
#include "bench/shell/SerialWriter.h"
#include "bench/shell/Unitnet.h"
#include "bench/ui/ReceiveBox.h"
#include "bench/ui/TcmIPEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

// Wires the data path that both panes' send and receive code share. It creates the serial writer
// and the cyclic worker, then fills one SendPane per pane. Each SendPane points at that pane's
// controls and its own counters, intervals and checksum members, so one send engine can run either
// pane. Each also gets lambdas that check whether the transport is open, deliver a group and wait
// until it is handed over. Last come one ReceivePane per pane, which the receive logs and plots
// follow.
void TFormNet::createDataPath() {
    m_serialWriter = new SerialWriter(*QxCommDevice1, this);
    SendThread = std::make_unique<xiancheng02>();

    m_netSend = std::make_unique<SendPane>();
    SendPane& net = *m_netSend;
    net.memo = MemoSend;
    // The send boxes must already exist here, because only their raw pointers are stored.
    net.box = m_netSendBox.get();
    net.button = Btn_Send;
    net.hint = HintLabel;
    net.fileInput = CheckBox_FileInput;
    net.autoChecksum = CheckBox_SendAutoChecksum;
    net.clearAfterSend = CheckBox_ClearAfterSend;
    net.sendAsHex = CheckBox_SendAsHex;
    net.sendRecycled = CheckBox_SendRecycled;
    net.intervalBox = Edit_SendInterval;
    net.checksumPanel = PanelChecksumSel;
    net.checksumGroup = RadioGroupChecksum;
    net.fixChecksum = Edit_FixChecksum;
    net.connectButton = cmBtn_NetConnect;
    net.portControls = {ComboBox_Protocol, cmIPEdit_Local, Edit_PortNUM};
    net.sending = &NetSending;
    // The network pane uses NetInterval for both its send loop and its file stream.
    net.loopInterval = &NetInterval;
    net.fileInterval = &NetInterval;
    net.checksumMode = &NetChecksumMode;
    net.fixedByte = &NetFixedByte;
    net.checksumOrder = &NetChecksumOrder;
    net.checksumOrderBox = ComboBox_ChecksumOrder;
    net.transportOpen = [this] { return MySocket->Active(); };
    // Only a Sent group is logged to the receive side and counted; Failed and Stop go back to the
    // caller unchanged.
    net.send = [this](const std::uint8_t* data, int len, bool fileSource) {
        const GroupResult result = NetSendGroup(data, len, fileSource);
        if (result == GroupResult::Sent) {
            m_netLog->sent({data, static_cast<std::size_t>(len)});
            // The sum is taken in unsigned arithmetic, so the counter wraps instead of
            // overflowing: 2147483647 plus 1 shows as -2147483648.
            NetSendCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(NetSendCount) +
                                                     static_cast<std::uint32_t>(len));
            showNetCounters();
        }
        return result;
    };
    net.waitHandedOver = [this] {
        // This is reset before every wait, so a backlog lost during an earlier group does not end
        // this one.
        m_netBacklogLost = false;
        // The wait ends when the socket's queue is empty, the backlog is lost, the user stops, the
        // window closes or the socket closes.
        LoopWait::until([this] {
            return MySocket->totalPendingSendBytes() == 0 || m_netBacklogLost || !NetSending ||
                   !AppRunning || !MySocket->Active();
        });
        // A user's Stop with the socket still open counts as success here; the caller's loop then
        // ends at its own sending check.
        return !m_netBacklogLost && MySocket->Active();
    };

    m_serialSend = std::make_unique<SendPane>();
    SendPane& serial = *m_serialSend;
    serial.serial = true;
    serial.memo = MemoSend_L;
    serial.box = m_serialSendBox.get();
    serial.button = Btn_Send_L;
    serial.hint = HintLabelL;
    serial.fileInput = CheckBox_FileInput_L;
    serial.autoChecksum = CheckBox_SendAutoChecksum_L;
    serial.clearAfterSend = CheckBox_ClearAfterSend_L;
    serial.sendAsHex = CheckBox_SendAsHex_L;
    serial.sendRecycled = CheckBox_SendRecycled_L;
    serial.intervalBox = Edit_SendInterval_L;
    serial.checksumPanel = PanelChecksumSelL;
    serial.checksumGroup = RadioGroupChecksum_L;
    serial.fixChecksum = Edit_FixChecksumL;
    serial.connectButton = cmBtn_NetConnect_L;
    serial.portControls = {cbSerial, cbWave, cbCheck, cbData, cbStop};
    serial.sending = &SerialSending;
    // The serial loop waits SerialSingleInterval, while file streaming and the cyclic worker use
    // SerialInterval.
    serial.loopInterval = &SerialSingleInterval;
    serial.fileInterval = &SerialInterval;
    serial.checksumMode = &SerialChecksumMode;
    serial.fixedByte = &SerialFixedByte;
    serial.checksumOrder = &SerialChecksumOrder;
    serial.checksumOrderBox = ComboBox_ChecksumOrder_L;
    serial.transportOpen = [this] { return QxCommDevice1->Active(); };
    // Counted as the device's queue takes the bytes (SerialWriter::taken).
    serial.send = [this](const std::uint8_t* data, int len, bool) {
        // The file-source flag is ignored. A write the writer refuses becomes Failed, and counting
        // happens elsewhere, as the bytes are taken.
        return m_serialWriter->write(data, len) ? GroupResult::Sent : GroupResult::Failed;
    };
    serial.waitHandedOver = [this] {
        LoopWait::until([this] {
            return m_serialWriter->pending() == 0 || !SerialSending || !AppRunning ||
                   !QxCommDevice1->Active();
        });
        // Only a closed port fails the wait; a Stop or window close with the port open returns
        // true.
        return QxCommDevice1->Active();
    };

    // Both receive panes are built in the same way, each wrapping its pane's text box in a
    // ReceiveBox.
    const auto receivePane = [](QPlainTextEdit* box, QLabel* hint, QCheckBox* fileOutput,
                                QCheckBox* autoReturn, QCheckBox* showHex, QCheckBox* showDump,
                                QCheckBox* pause) {
        auto pane = std::make_unique<ReceivePane>();
        pane->view = new ReceiveBox(box);
        pane->hint = hint;
        pane->fileOutput = fileOutput;
        pane->autoReturn = autoReturn;
        pane->showHex = showHex;
        pane->showDump = showDump;
        pane->pause = pause;
        return pane;
    };
    m_netRecv =
        receivePane(TextRecv, HintLabel, CheckBox_FileOutput, CheckBox_ReceiveAutoReturn,
                    CheckBox_ReceiveShowHex, CheckBox_ReceiveShowDump, CheckBox_PauseReceive);
    m_serialRecv =
        receivePane(TextRecv_L, HintLabelL, CheckBox_FileOutput_L, CheckBox_ReceiveAutoReturn_L,
                    CheckBox_ReceiveShowHex_L, CheckBox_ReceiveShowDump_L, CheckBox_PauseReceive_L);
    createReceiveLogs();
    createPlots();
}
