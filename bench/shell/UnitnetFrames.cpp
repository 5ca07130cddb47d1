// Both panes' frames: each pane's receive log, fed by its receive handler and by what the pane
// sends, and kept in step with the frame options and the pane's receive controls; each pane's
// plot; the appended checksum's byte order.

#include "bench/shell/BenchTexts.h"
#include "bench/shell/FrameOptionsMenu.h"
#include "bench/shell/PanePlot.h"
#include "bench/shell/ReceiveLog.h"
#include "bench/shell/SerialWriter.h"
#include "bench/shell/Unitnet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

void TFormNet::createReceiveLogs() {
    const auto makeLog = [this](ReceivePane& pane, std::function<bool()> mayShow,
                                bool sourceLines) {
        ReceiveLog::Hooks hooks;
        hooks.mayShow = std::move(mayShow);
        hooks.capture = [this, &pane](QByteArrayView header, QByteArrayView record) {
            const bool fresh = QFileInfo(RecvFilePath).size() == 0;
            return capture(pane, {fresh ? header : QByteArrayView(), record});
        };
        hooks.sourceLines = sourceLines;
        auto* log = new ReceiveLog(pane, Frames, ShowTimeStamps, std::move(hooks), this);
        // A frame goes where the pane sent data when it arrived: one that is open when the
        // pane changes its view, its pause or its file finishes first.
        for (QCheckBox* box : {pane.fileOutput, pane.pause, pane.showHex, pane.showDump})
            connect(box, &QCheckBox::toggled, log, &ReceiveLog::paneChanged);
        // Text, hexadecimal pairs or the dump: one view at a time.
        connect(pane.showDump, &QCheckBox::toggled, pane.showHex, [&pane](bool on) {
            if (on) pane.showHex->setChecked(false);
            pane.view->setFixedPitch(on);
        });
        connect(pane.showHex, &QCheckBox::toggled, pane.showDump, [&pane](bool on) {
            if (on) pane.showDump->setChecked(false);
        });
        pane.view->setFixedPitch(pane.showDump->isChecked());
        connect(FramesMenu, &FrameOptionsMenu::changed, log, &ReceiveLog::optionsChanged);
        return log;
    };
    // (The network pane's pause also holds back received bytes before they reach the log.)
    m_netLog = makeLog(
        *m_netRecv, [this] { return !m_netRecv->pause->isChecked(); }, true);
    m_serialLog = makeLog(
        *m_serialRecv, [this] { return SerialOpened && !m_serialRecv->pause->isChecked(); }, false);
    connect(m_serialWriter, &SerialWriter::accepted, m_serialLog,
            [this](const std::uint8_t* data, int len) {
                m_serialLog->sent({data, static_cast<std::size_t>(len)});
            });
}

void TFormNet::createPlots() {
    SerialPlot = new PanePlot(m_services.prompts, QStringLiteral("COM"), this);
    NetPlot = new PanePlot(m_services.prompts, QStringLiteral("TCP/IP"), this);
    M02->addSeparator();
    MN_PlotSerial = M02->addAction(QString::fromUtf8("串口数据绘图..."));
    MN_PlotSerial->setObjectName(QStringLiteral("MN_PlotSerial"));
    connect(MN_PlotSerial, &QAction::triggered, SerialPlot, &PanePlot::open);
    MN_PlotNet = M02->addAction(QString::fromUtf8("网络数据绘图..."));
    MN_PlotNet->setObjectName(QStringLiteral("MN_PlotNet"));
    connect(MN_PlotNet, &QAction::triggered, NetPlot, &PanePlot::open);
}

void TFormNet::flushFrames() {
    m_netLog->flush();
    m_serialLog->flush();
}

// ---- the appended checksum's byte order ----

ChecksumChoice TFormNet::appendedChecksum(int position, int order, int fixedByte) {
    ChecksumChoice choice = ChecksumCatalogue::choice(ChecksumCatalogue::atPosition(position),
                                                      static_cast<std::uint8_t>(fixedByte));
    if (order == 1) choice.order = ChecksumByteOrder::LowFirst;
    if (order == 2) choice.order = ChecksumByteOrder::HighFirst;
    return choice;
}

void TFormNet::showChecksumOrders(SendPane& pane) {
    QComboBox* box = pane.checksumOrderBox;
    box->clear();
    box->addItems(BenchTexts::appendedOrderItems(english()));
    box->setCurrentIndex(std::clamp(*pane.checksumOrder, 0, box->count() - 1));
}
