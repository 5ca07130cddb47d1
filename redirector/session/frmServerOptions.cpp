/*
 * Shows the server fields of the option record and writes them back only from OK. The constructor
 * builds the widgets, tags them, lets ApplyResourceStrings set their texts, and only then loads
 * the record's values into them. OK copies every field back and accepts. Every other way of
 * closing passes through the reject override, which leaves -1 in AllowMultiConnect, so the caller
 * must check that value before it trusts the rest of the record.
 */
#include "redirector/session/frmServerOptions.h"

#include "redirector/net/ClientAdmission.h"
#include "redirector/session/OptionDialogParts.h"
#include "redirector/session/OptionTransfer.h"
#include "redirector/tools/LoadResource.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

frmServerOptions::frmServerOptions(OptionTransfer& options, QWidget* parent)
    : QDialog(parent), m_options(options) {
    // Each tag is set before ApplyResourceStrings runs at the end of the build, so every tagged
    // widget has to exist by then.
    setTag(this, 5019);
    auto* layout = new QVBoxLayout(this);
    chkMultiClients = new QCheckBox(this);
    setTag(chkMultiClients, 5020);
    layout->addWidget(chkMultiClients);
    Frame1 = radioFrame(5021, {5022, 5023, 5024}, OptionTCP, this);
    layout->addWidget(Frame1);
    Frame2 = radioFrame(5025, {5026, 5027, 5028}, OptionSerial, this);
    layout->addWidget(Frame2);
    Frame3 = new QGroupBox(QStringLiteral("Clients"), this);
    auto* clients = new QFormLayout(Frame3);
    txtAllowedClients = new QLineEdit(Frame3);
    txtAllowedClients->setPlaceholderText(QStringLiteral("everyone, or e.g. 192.168.1.0/24 ::1"));
    clients->addRow(QStringLiteral("Allowed clients:"), txtAllowedClients);
    spnMaxClients = new QSpinBox(Frame3);
    // Qt shows the special text when the spin box stands at its minimum, so 0 reads as the
    // program's limit instead of a number.
    spnMaxClients->setRange(0, ClientAdmission::ProgramLimit);
    spnMaxClients->setSpecialValueText(
        QStringLiteral("The program's limit (%1)").arg(ClientAdmission::ProgramLimit));
    clients->addRow(QStringLiteral("Most clients at once:"), spnMaxClients);
    chkAnnounce = new QCheckBox(QStringLiteral("Announce on the local network"), Frame3);
    clients->addRow(chkAnnounce);
    layout->addWidget(Frame3);
    Command1 = new QPushButton(this);
    Command2 = new QPushButton(this);
    setTag(Command1, 1207);
    setTag(Command2, 1208);
    addOkCancel(layout, Command1, Command2);
    connect(Command1, &QPushButton::clicked, this, &frmServerOptions::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmServerOptions::Command2_Click);

    // The texts are applied before the values are loaded, so the check boxes and radio buttons
    // already have their labels when their state is set.
    ApplyResourceStrings(this);
    chkMultiClients->setChecked(m_options.AllowMultiConnect != 0);
    // The stored numbers select one button in each radio group.
    selectIndex(OptionSerial, m_options.ServerSerialOptions);
    selectIndex(OptionTCP, m_options.ServerTCPOptions);
    txtAllowedClients->setText(m_options.AllowedClients);
    spnMaxClients->setValue(m_options.MaxClients);
    chkAnnounce->setChecked(m_options.Announce != 0);
}

void frmServerOptions::Command1_Click() {
    m_options.AllowMultiConnect = chkMultiClients->isChecked() ? 1 : 0;
    // The chosen button's position, together with the value already stored, narrows to the
    // record's 16-bit field.
    m_options.ServerTCPOptions =
        static_cast<std::int16_t>(selectedIndex(OptionTCP, m_options.ServerTCPOptions));
    m_options.ServerSerialOptions =
        static_cast<std::int16_t>(selectedIndex(OptionSerial, m_options.ServerSerialOptions));
    // Leading and trailing spaces are cut, so a blank box stores an empty string, which is the
    // case the placeholder offers as everyone.
    m_options.AllowedClients = txtAllowedClients->text().trimmed();
    m_options.MaxClients = static_cast<std::int16_t>(spnMaxClients->value());
    m_options.Announce = chkAnnounce->isChecked() ? 1 : 0;
    accept();
}

void frmServerOptions::Command2_Click() {
    reject();
}

// Both the Cancel button and Qt's own Escape and close paths end here, so -1 marks every way out
// except OK.
void frmServerOptions::reject() {
    m_options.AllowMultiConnect = -1;
    QDialog::reject();
}
