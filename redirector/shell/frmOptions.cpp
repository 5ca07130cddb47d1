/*
 * Lets the user edit the program-wide settings held in a GlobalSettings record. The constructor
 * builds the controls, applies the resource strings and fills each control from the record. OK
 * (Command2) copies every control back into the record and accepts. Cancel (Command3) rejects
 * without touching it. The ping interval and time-out are kept as positions in their lists rather
 * than as seconds or milliseconds. For example, a stored PingFrequency of 1 selects "10 Seconds".
 */
#include "redirector/shell/frmOptions.h"

#include "platform/Prompts.h"
#include "redirector/session/OptionDialogParts.h"
#include "redirector/shell/CheckBoxValue.h"
#include "redirector/tools/GlobalSettings.h"
#include "redirector/tools/LoadResource.h"
#include "redirector/tools/NumericValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int PingIntervals = 12; // 5 to 60 seconds
constexpr int PingTimeouts = 20;  // 100 to 2000 ms
constexpr int DefaultPacketSize = 2000;
constexpr int LargestPacketSize = 10000;
// Programs on Linux carry no extension, so the program filter shows every file.
const QString ProgramFilter = QStringLiteral("Programs (*);;All Files (*)");

// A stored index outside the list is pulled to the nearest end: 20 selects the last entry, "60
// Seconds", and -3 selects the first. Call it only on a filled list; an empty one would give clamp
// a high bound below its low one.
void selectNearest(QComboBox* list, int index) {
    list->setCurrentIndex(std::clamp(index, 0, list->count() - 1));
}

} // namespace

frmOptions::frmOptions(GlobalSettings& settings, Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_prompts(prompts) {
    buildControls();
    ApplyResourceStrings(this);
    Text1->setText(m_settings.OnErrorRunApp);
    setCheckBoxValue(Check1, m_settings.LogErrors);
    // The fixed sizes are added before setEditText, so the editable box shows the stored size even
    // when it is not in the list, such as 1500.
    Combo1->addItems({"50", "100", "200", "500", "1000", "2000", "4000"});
    Combo1->setEditText(QString::number(m_settings.PacketSize));
    for (int i = 1; i <= PingIntervals; ++i)
        Combo2->addItem(QStringLiteral("%1 Seconds").arg(5 * i));
    selectNearest(Combo2, m_settings.PingFrequency);
    for (int i = 1; i <= PingTimeouts; ++i)
        Combo3->addItem(QStringLiteral("%1 ms").arg(100 * i));
    selectNearest(Combo3, m_settings.PingTimeout);
    setCheckBoxValue(Check2, m_settings.PingEnabled);
    setCheckBoxValue(chkLoadWithWindows, m_settings.LoadWithWindows);

    connect(Command1, &QPushButton::clicked, this, &frmOptions::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmOptions::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmOptions::Command3_Click);
}

// The numbers passed to withTag and setTag are kept on the widgets before the constructor runs
// ApplyResourceStrings. Text1 and the three lists get no number, because their contents come from
// the settings.
void frmOptions::buildControls() {
    setTag(this, 5029);
    auto* layout = new QVBoxLayout(this);

    Frame1 = withTag(new QGroupBox(this), 5033);
    auto* program = new QHBoxLayout(Frame1);
    Label1 = withTag(new QLabel(Frame1), 5034);
    Text1 = new QLineEdit(Frame1);
    Command1 = withTag(new QPushButton(Frame1), 5035);
    program->addWidget(Label1);
    program->addWidget(Text1, 1);
    program->addWidget(Command1);
    layout->addWidget(Frame1);

    Check1 = withTag(new QCheckBox(this), 5032);
    layout->addWidget(Check1);
    auto* packet = new QHBoxLayout;
    Label2 = withTag(new QLabel(this), 5030);
    Combo1 = new QComboBox(this);
    Combo1->setEditable(true);
    packet->addWidget(Label2);
    packet->addWidget(Combo1);
    packet->addStretch(1);
    layout->addLayout(packet);

    Frame2 = withTag(new QGroupBox(this), 5036);
    auto* ping = new QGridLayout(Frame2);
    Check2 = withTag(new QCheckBox(Frame2), 5037);
    Label3 = withTag(new QLabel(Frame2), 5038);
    Combo2 = new QComboBox(Frame2);
    Label4 = withTag(new QLabel(Frame2), 5039);
    Combo3 = new QComboBox(Frame2);
    // The ping check box spans both columns of row 0; the two labelled lists sit below it.
    ping->addWidget(Check2, 0, 0, 1, 2);
    ping->addWidget(Label3, 1, 0);
    ping->addWidget(Combo2, 1, 1);
    ping->addWidget(Label4, 2, 0);
    ping->addWidget(Combo3, 2, 1);
    layout->addWidget(Frame2);

    chkLoadWithWindows = withTag(new QCheckBox(this), 5031);
    layout->addWidget(chkLoadWithWindows);
    Command2 = withTag(new QPushButton(this), 1207);
    Command3 = withTag(new QPushButton(this), 1208);
    addOkCancel(layout, Command2, Command3);
}

int frmOptions::packetSizeFor(const QString& text) {
    const int size = integerValue(text);
    // Any text outside 1 to 10000 gives 2000: "0" and "10001" both store 2000, while "4000" stays
    // 4000.
    return size < 1 || size > LargestPacketSize ? DefaultPacketSize : size;
}

void frmOptions::Command1_Click() {
    Prompts::FileRequest request;
    request.filter = ProgramFilter;
    request.filterIndex = 1;
    const QString program = m_prompts.openFileName(this, request);
    // An empty name means the file dialog was cancelled, and the box keeps its text.
    if (program.isEmpty()) return;
    // The box holds a command line, so a path with blanks is quoted to stay one word.
    Text1->setText(program.contains(u' ') ? u'"' + program + u'"' : program);
}

void frmOptions::Command2_Click() {
    m_settings.OnErrorRunApp = Text1->text();
    m_settings.LogErrors = checkBoxValue(Check1);
    m_settings.PacketSize = packetSizeFor(Combo1->currentText());
    m_settings.PingEnabled = checkBoxValue(Check2);
    // The list positions are stored, not the shown numbers: picking "15 Seconds" stores 2 and "300
    // ms" stores 2.
    m_settings.PingFrequency = Combo2->currentIndex();
    m_settings.PingTimeout = Combo3->currentIndex();
    m_settings.LoadWithWindows = checkBoxValue(chkLoadWithWindows);
    accept();
}

void frmOptions::Command3_Click() {
    reject();
}
