/*
 * Sets the main window's password. Two masked boxes both start with the stored password. OK
 * compares them: a mismatch shows a message and keeps the dialog open, while a match stores the
 * text in the shared settings and closes it.
 */
#include "redirector/shell/Form1.h"

#include "platform/Prompts.h"
#include "redirector/session/OptionDialogParts.h"
#include "redirector/shell/CenterOnScreen.h"
#include "redirector/tools/GlobalSettings.h"
#include "redirector/tools/LoadResource.h"
#include "redirector/tools/ProgramTitle.h"
#include "redirector/tools/StringTable.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The box masks what is typed and starts with the given text.
QLineEdit* passwordBox(const QString& text, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

} // namespace

Form1::Form1(GlobalSettings& settings, Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_prompts(prompts) {
    setTag(this, 5010);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    Label1 = new QLabel(this);
    setTag(Label1, 5011);
    // Because both boxes are prefilled, OK with nothing edited keeps the current password.
    Text1 = passwordBox(m_settings.Password, this);
    Label2 = new QLabel(this);
    setTag(Label2, 5012);
    Text2 = passwordBox(m_settings.Password, this);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Text2, 1, 1);
    layout->addLayout(fields);
    Command1 = new QPushButton(this);
    setTag(Command1, 1207);
    Command2 = new QPushButton(this);
    setTag(Command2, 1208);
    addOkCancel(layout, Command1, Command2);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    ApplyResourceStrings(this);
    centerOnScreen(this);
}

void Form1::Command1_Click() {
    // The check is an exact, case-sensitive match, and two empty boxes also pass it.
    if (Text2->text() != Text1->text()) {
        m_prompts.messageBox(this, LoadResString(5110), ProgramTitle, Prompts::MbOk);
        return;
    }
    // This changes only the settings held in memory; the file is written elsewhere.
    m_settings.Password = Text1->text();
    accept();
}

void Form1::Command2_Click() {
    reject();
}
