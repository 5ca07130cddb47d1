// The session window's controls: where they sit, their string numbers and list entries.
#include "redirector/session/frmDocument.h"

#include "redirector/tools/LoadResource.h"
#include "redirector/tools/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include <utility>

namespace {

// A control whose caption is string `tag`, set when the window applies its strings.
template <class Control> Control* tagged(Control* control, int tag) {
    // Stores the string number as a dynamic property and returns the same pointer, so a control
    // can be created, tagged and assigned in one expression.
    control->setProperty(TagProperty, tag);
    return control;
}

// An activity indicator: a small filled circle, green at rest.
QLabel* indicator(QWidget* parent) {
    constexpr int Diameter = 12;
    auto* lamp = new QLabel(parent);
    lamp->setFixedSize(Diameter, Diameter);
    // A corner radius of half the side (12 / 2 = 6 px) makes the rounded corners meet, which turns
    // the square label into a circle.
    lamp->setStyleSheet(
        QStringLiteral("background-color: rgb(0, 255, 0); border-radius: %1px;").arg(Diameter / 2));
    return lamp;
}

// The selection is set only after the entries are in, because it is a position in the list; on an
// empty list, `selected` is an index into `entries`.
void fill(QComboBox* list, const QStringList& entries, int selected) {
    list->addItems(entries);
    list->setCurrentIndex(selected);
}

// Keeps the order of `numbers`, so {2205, 2207, 2206} puts string 2207 at index 1, not string
// 2206.
QStringList strings(std::initializer_list<int> numbers) {
    QStringList texts;
    for (const int number : numbers)
        texts << LoadResString(number);
    return texts;
}

} // namespace

// Two group boxes side by side in one row, then the status row, then the monitor controls; the
// captions stay empty until the window applies its strings by tag.
void frmDocument::buildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* frames = new QHBoxLayout;
    layout->addLayout(frames);

    Frame1 = tagged(new QGroupBox(this), 5000);
    auto* serial = new QGridLayout(Frame1);
    // The lists top to bottom, each with its label's index and string; each label is made
    // just before its list so that its access key leads there.
    constexpr std::pair<int, int> Rows[] = {{0, 2202}, {5, 2203}, {1, 2204}, {2, 2210},
                                            {3, 2211}, {4, 2212}, {6, 2217}};
    // The grid row is counted apart from Rows' label index. For example, Rows[1] = {5, 2203} puts
    // Label1[5] and Combo1[0] in grid row 1.
    int row = 0;
    for (const auto& [label, tag] : Rows) {
        QLabel* caption = Label1[static_cast<std::size_t>(label)] = tagged(new QLabel(Frame1), tag);
        auto* list = new QComboBox(Frame1);
        // Grid row 0 holds the port list, and every later row k holds Combo1[k - 1].
        if (row == 0)
            Combo2 = list;
        else
            Combo1[static_cast<std::size_t>(row - 1)] = list;
        serial->addWidget(caption, row, 0);
        serial->addWidget(list, row, 1);
        ++row;
    }
    Combo2->setEditable(true);
    // Sized for its longest entry, "COM256", without measuring all 257 entries in every window.
    Combo2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo2->setMinimumContentsLength(6);
    chkVPort = tagged(new QCheckBox(Frame1), 5002);
    BufferSerData = tagged(new QCheckBox(Frame1), 5003);
    WaitForCr = tagged(new QCheckBox(Frame1), 5004);
    // After the seven lists, row is 7, so the three boxes take rows 7 to 9 across both columns and
    // the timeout goes in row 10.
    for (QCheckBox* box : {chkVPort, BufferSerData, WaitForCr})
        serial->addWidget(box, row++, 0, 1, 2);
    Label4 = tagged(new QLabel(Frame1), 5005);
    // idleFlush flushes once this value is below idle ticks × 50 ms, so 150 flushes on the fourth
    // idle tick (150 < 200).
    txtTimeoutValue = new QLineEdit(QStringLiteral("150"), Frame1);
    serial->addWidget(Label4, row, 0);
    serial->addWidget(txtTimeoutValue, row, 1);
    frames->addWidget(Frame1);

    Frame2 = tagged(new QGroupBox(this), 5001);
    auto* network = new QGridLayout(Frame2);
    TCPOption[0] = tagged(new QRadioButton(Frame2), 5006);
    TCPOption[1] = tagged(new QRadioButton(Frame2), 5007);
    // Code elsewhere treats a checked TCPOption[1] as server mode, so a new window starts out as a
    // client.
    TCPOption[0]->setChecked(true);
    chkUDP = new QCheckBox(QStringLiteral("Use UDP instead of TCP/IP"), Frame2);
    chkRemoteControl = tagged(new QCheckBox(Frame2), 5130);
    chkTls = new QCheckBox(QStringLiteral("TLS"), Frame2);
    btnTls = new QPushButton(QStringLiteral("TLS..."), Frame2);
    Label2 = tagged(new QLabel(Frame2), 5104);
    IPAddress = new QLineEdit(Frame2);
    IPAddress->setMaxLength(50);
    LocalIP = new QComboBox(Frame2);
    LocalIP->setEditable(true);
    LocalIP->hide();
    Label3 = tagged(new QLabel(Frame2), 5105);
    PortNumber = new QLineEdit(QStringLiteral("1000"), Frame2);
    // Five digits fit any port number up to 65535.
    PortNumber->setMaxLength(5);
    Command2 = tagged(new QPushButton(Frame2), 5008);
    btnLogin = new QPushButton(QStringLiteral("Login Options..."), Frame2);
    btnLogin->hide();
    Command1 = tagged(new QPushButton(Frame2), 5009);
    row = 0;
    for (QWidget* line :
         std::initializer_list<QWidget*>{TCPOption[0], TCPOption[1], chkUDP, chkRemoteControl})
        network->addWidget(line, row++, 0, 1, 2);
    network->addWidget(chkTls, row, 0);
    network->addWidget(btnTls, row++, 1);
    network->addWidget(Label2, row++, 0, 1, 2);
    // IPAddress and LocalIP share a cell; statusReport reads LocalIP for a server and IPAddress
    // otherwise.
    network->addWidget(IPAddress, row, 0, 1, 2);
    network->addWidget(LocalIP, row++, 0, 1, 2);
    network->addWidget(Label3, row, 0);
    network->addWidget(PortNumber, row++, 1);
    network->addWidget(Command2, row++, 0, 1, 2);
    network->addWidget(btnLogin, row++, 0, 1, 2);
    // The stretch row takes the spare height, which keeps Command1 at the bottom of the frame.
    network->setRowStretch(row++, 1);
    network->addWidget(Command1, row, 0, 1, 2);
    frames->addWidget(Frame2);

    auto* status = new QHBoxLayout;
    StatusBar1[0] = tagged(new QLabel(this), 5090);
    StatusBar1[1] = tagged(new QLabel(this), 5091);
    Shape1[0] = indicator(this);
    Shape1[1] = indicator(this);
    // Both status texts get stretch 1 and split the spare width, with the two indicators between
    // them.
    status->addWidget(StatusBar1[0], 1);
    status->addWidget(Shape1[0]);
    status->addWidget(Shape1[1]);
    status->addWidget(StatusBar1[1], 1);
    layout->addLayout(status);
    layout->addLayout(buildMonitorControls());
}

void frmDocument::fillLists() {
    // In one go: each insertion on its own costs the list a relayout.
    QStringList connectors{LoadResString(2205)};
    // Entry 0 is string 2205, followed by COM1 to COM256, so index n is COMn; statusReport reports
    // no port for index 0.
    for (int port = 1; port <= 256; ++port)
        connectors << QStringLiteral("COM%1").arg(port);
    fill(Combo2, connectors, 0);
    // Index 6 selects "9600".
    fill(Combo1[0],
         {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400",
          "57600", "115200"},
         6);
    fill(Combo1[1], strings({2205, 2207, 2206, 2208, 2209}), 0);
    // Index 3 selects "8".
    fill(Combo1[2], {"5", "6", "7", "8"}, 3);
    fill(Combo1[3], {"1", "1.5", "2"}, 0);
    fill(Combo1[4], strings({2213, 2214, 2215, 2216}), 0);
    fill(Combo1[5],
         {"1024", "4096", "8192", "16384", "32768", "65536", "131072", "262144", "524288"}, 2);
}
