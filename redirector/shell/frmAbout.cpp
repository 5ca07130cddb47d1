/*
 * Builds the About dialog in code: two captions and an OK button carry string numbers applied by
 * ApplyResourceStrings, the title font and the version line are set afterwards, and "System
 * Info..." runs the first system-information program found, or tells the user there is none.
 */
#include "redirector/shell/frmAbout.h"

#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "redirector/session/OptionDialogParts.h"
#include "redirector/tools/LoadResource.h"
#include "redirector/tools/ProgramTitle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

frmAbout::frmAbout(Shell& shell, Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_shell(shell), m_prompts(prompts) {
    setTag(this, 5057);
    auto* layout = new QVBoxLayout(this);
    lblTitle = new QLabel(this);
    setTag(lblTitle, 5058);
    lblVersion = new QLabel(this);
    setTag(lblVersion, 5059);
    lblDisclaimer = new QLabel(this);
    setTag(lblDisclaimer, 1102);
    layout->addWidget(lblTitle);
    layout->addWidget(lblVersion);
    layout->addSpacing(12);
    layout->addWidget(lblDisclaimer);
    auto* buttons = new QHBoxLayout;
    // This button has no tag and shows its fixed English caption.
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdOK = new QPushButton(this);
    setTag(cmdOK, 1207);
    cmdOK->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    ApplyResourceStrings(this);
    // The loader gives every caption one small font; the title stands out again.
    QFont title = lblTitle->font();
    title.setBold(true);
    title.setPointSize(title.pointSize() + 2);
    lblTitle->setFont(title);
    // Set after ApplyResourceStrings, so the composed text, program title plus "  Version " plus
    // the built-in version, is what the label shows.
    lblVersion->setText(ProgramTitle + QStringLiteral("  Version ") +
                        QStringLiteral(PROJECT_VERSION_TEXT));
}

void frmAbout::cmdOK_Click() {
    accept();
}

// Candidates are tried in list order and the first found wins. The path comes back in double
// quotes, e.g. "/usr/bin/hardinfo2", so a path with spaces stays one word when the command is
// split.
QString frmAbout::systemInfoCommand() {
    // HardInfo runs on any desktop; KDE brings its own info centre.
    static const QStringList Candidates = {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"),
                                           QStringLiteral("kinfocenter")};
    for (const QString& program : Candidates) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty()) return u'"' + path + u'"';
    }
    return {};
}

void frmAbout::cmdSysInfo_Click() {
    const QString command = systemInfoCommand();
    // No program found and a program that fails to start both give the same message; the dialog
    // stays open either way.
    if (command.isEmpty() || !m_shell.startDetached(command))
        m_prompts.messageBox(this, QStringLiteral("System Information Is Unavailable At This Time"),
                             ProgramTitle, Prompts::MbOk);
}
