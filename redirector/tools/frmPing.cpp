/*
 * Builds the ping dialog and runs one ping per Ping click on a background call. Command1_Click
 * checks the host, clears the five result boxes and disables the Ping button, which is also what
 * isBusy reads. The worker resolves the name and calls PingHost, and showReply then turns Ping
 * back on and fills the boxes on the GUI thread. addressNumber formats the replying address for
 * the second box.
 */
#include "redirector/tools/frmPing.h"

#include "platform/Prompts.h"
#include "redirector/tools/BackgroundCall.h"
#include "redirector/tools/LoadResource.h"
#include "redirector/tools/PingCode.h"
#include "redirector/tools/ProgramTitle.h"
#include "redirector/tools/StringTable.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <utility>

namespace {

// Carries the status and the reply from the worker to the GUI thread as one value; status stays 0
// until PingHost sets it.
struct PingResult {
    std::int32_t status = 0;
    EchoReply reply;
};

} // namespace

frmPing::frmPing(Prompts& prompts, QWidget* parent) : QDialog(parent), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Ping IP Address"));
    auto* layout = new QVBoxLayout(this);
    auto* request = new QGridLayout;
    // Slot 0 of Label1 captions the host box; slots 1 to 5 are filled in the loop below, one per
    // result row.
    Label1[0] = withTag(new QLabel(this), 5041);
    Text1 = new QLineEdit(this);
    Label2 = withTag(new QLabel(this), 5042);
    Text2 = new QLineEdit(QStringLiteral("Testing 123"), this);
    request->addWidget(Label1[0], 0, 0);
    request->addWidget(Text1, 0, 1);
    request->addWidget(Label2, 1, 0);
    request->addWidget(Text2, 1, 1);
    layout->addLayout(request);

    Frame1 = withTag(new QGroupBox(this), 5043);
    auto* results = new QGridLayout(Frame1);
    // Row i pairs caption tag 5044 + i with read-only box Text4[i], so the order here fixes which
    // box showReply writes each value into.
    for (int i = 0; i < 5; ++i) {
        QLabel* caption = Label1[size_t(i + 1)] = withTag(new QLabel(Frame1), 5044 + i);
        QLineEdit* box = Text4[size_t(i)] = new QLineEdit(Frame1);
        box->setReadOnly(true);
        results->addWidget(caption, i, 0);
        results->addWidget(box, i, 1);
    }
    layout->addWidget(Frame1);

    auto* buttons = new QHBoxLayout;
    Command1 = withTag(new QPushButton(this), 5049);
    Command1->setDefault(true);
    Command3 = withTag(new QPushButton(this), 5050);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &frmPing::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &frmPing::Command3_Click);

    // Runs only after every tagged widget above exists.
    ApplyResourceStrings(this);
    Text1->setToolTip(LoadResString(5122));
    Text2->setToolTip(LoadResString(5123));
}

bool frmPing::isBusy() const {
    return !Command1->isEnabled();
}

void frmPing::Command1_Click() {
    // An empty host is refused here, before any socket work, and focus goes back to the box.
    if (Text1->text().isEmpty()) {
        m_prompts.messageBox(this, LoadResString(5112), LoadResString(5113), Prompts::MbOk);
        Text1->setFocus();
        return;
    }
    if (!SocketsStartup()) {
        m_prompts.messageBox(this, LoadResString(5114), ProgramTitle, Prompts::MbOk);
        return;
    }
    // Old results are cleared so that a reply with no data leaves that box empty rather than
    // stale.
    for (QLineEdit* box : Text4)
        box->clear();
    Command1->setEnabled(false);
    // Host, data and time-out are copied into the worker's capture, so it never reads a widget off
    // the GUI thread; the data goes as UTF-8 bytes.
    runInBackground(
        this,
        [host = Text1->text(), data = Text2->text().toUtf8(), timeoutMs = PingTimeoutMs()] {
            // A name that does not resolve gives an empty address, which is a bad format.
            PingResult result;
            result.status = PingHost(ResolveHostAddress(host), data, result.reply, timeoutMs);
            return result;
        },
        [this](PingResult result) { showReply(result.status, result.reply); });
}

void frmPing::showReply(std::int32_t status, const EchoReply& reply) {
    // Re-enabling Ping first ends isBusy, whatever the status.
    Command1->setEnabled(true);
    Text4[0]->setText(PingStatusText(status));
    Text4[1]->setText(addressNumber(reply));
    // On a failure PingHost leaves the reply as it reset it, so the time and size show 0.
    Text4[2]->setText(QString::number(reply.RoundTripTime) + QStringLiteral(" ms"));
    Text4[3]->setText(QString::number(reply.DataSize) + QStringLiteral(" bytes"));
    const char* data = reinterpret_cast<const char*>(reply.Data.data());
    // A first byte of zero leaves the data box blank; qstrnlen stops at the array's end when no
    // zero byte ends the text.
    if (data[0] != 0) Text4[4]->setText(QString::fromUtf8(data, qstrnlen(data, reply.Data.size())));
}

// Takes the address bytes in memory order and weighs them little-endian, then reads the sum as
// signed: bytes 192, 168, 1, 200 give 3355551936, which as a signed 32-bit number is -939415360.
QString frmPing::addressNumber(const EchoReply& reply) {
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &reply.Address, bytes.size());
    const std::uint32_t littleEndian = bytes[0] | std::uint32_t(bytes[1]) << 8 |
                                       std::uint32_t(bytes[2]) << 16 |
                                       std::uint32_t(bytes[3]) << 24;
    return QString::number(static_cast<std::int32_t>(littleEndian));
}

void frmPing::Command3_Click() {
    // Cancel ends the dialog as rejected.
    reject();
}
