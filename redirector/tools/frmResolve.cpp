/*
 * Builds the resolve dialog and looks up one host name per click on a background call.
 * Command1_Click disables the Resolve button, which isBusy reads, and hands the name to
 * ResolveHostAddress off the GUI thread. showAddress then re-enables the button and either fills
 * the address box or reports the name that failed.
 */
#include "redirector/tools/frmResolve.h"

#include "platform/Prompts.h"
#include "redirector/tools/BackgroundCall.h"
#include "redirector/tools/LoadResource.h"
#include "redirector/tools/PingCode.h"
#include "redirector/tools/ProgramTitle.h"
#include "redirector/tools/StringTable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmResolve::frmResolve(Prompts& prompts, QWidget* parent) : QDialog(parent), m_prompts(prompts) {
    // The dialog itself is tagged along with its widgets, unlike the ping dialog, which sets its
    // title directly.
    withTag(this, 5051);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    Label1 = withTag(new QLabel(this), 5052);
    txtHostName = new QLineEdit(this);
    Label2 = withTag(new QLabel(this), 5053);
    txtIPAddress = new QLineEdit(this);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(txtHostName, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(txtIPAddress, 1, 1);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    Command1 = withTag(new QPushButton(this), 5055);
    Command1->setDefault(true);
    Command3 = withTag(new QPushButton(this), 5054);
    // Command3 is never connected to a slot, so it only shows.
    Command3->setEnabled(false);
    Command4 = withTag(new QPushButton(this), 5056);
    buttons->addWidget(Command1);
    buttons->addStretch(1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command4);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &frmResolve::Command1_Click);
    connect(Command4, &QPushButton::clicked, this, &frmResolve::Command4_Click);

    ApplyResourceStrings(this);
    txtHostName->setToolTip(LoadResString(5124));
}

bool frmResolve::isBusy() const {
    return !Command1->isEnabled();
}

void frmResolve::Command1_Click() {
    if (!SocketsStartup()) {
        m_prompts.messageBox(this, LoadResString(5114), ProgramTitle, Prompts::MbOk);
        return;
    }
    Command1->setEnabled(false);
    // The name is read once and given to both calls, so the failure message names what was looked
    // up even if the box was edited meanwhile.
    const QString name = txtHostName->text();
    runInBackground(
        this, [name] { return ResolveHostAddress(name); },
        [this, name](QString address) { showAddress(name, address); });
}

void frmResolve::showAddress(const QString& name, const QString& address) {
    Command1->setEnabled(true);
    // An empty address is the failure case.
    if (!address.isEmpty()) {
        txtIPAddress->setText(address);
        return;
    }
    // An earlier answer stays in the box.
    m_prompts.messageBox(this, LoadResString(5115) + u' ' + name, ProgramTitle, Prompts::MbOk);
}

// Cancel ends the dialog as rejected.
void frmResolve::Command4_Click() {
    reject();
}
