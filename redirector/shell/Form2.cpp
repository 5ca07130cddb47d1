/*
 * Asks for a password and writes the answer into the caller's string. OK copies the typed text,
 * and every other way of closing clears it, so an empty OK and a cancel look the same to the
 * caller.
 */
#include "redirector/shell/Form2.h"

#include "redirector/session/OptionDialogParts.h"
#include "redirector/shell/CenterOnScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Form2::Form2(QString& entered, QWidget* parent) : QDialog(parent), m_entered(entered) {
    setWindowTitle(QStringLiteral("Velmar Password"));
    auto* layout = new QVBoxLayout(this);
    auto* field = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Enter Password:"), this);
    Text1 = new QLineEdit(this);
    Text1->setEchoMode(QLineEdit::Password);
    // The buddy link lets the label's shortcut move focus into the box.
    Label1->setBuddy(Text1);
    field->addWidget(Label1);
    field->addWidget(Text1);
    layout->addLayout(field);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    addOkCancel(layout, Command1, Command2);
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    centerOnScreen(this);
}

void Form2::Command1_Click() {
    m_entered = Text1->text();
    accept();
}

void Form2::Command2_Click() {
    reject();
}

// The Cancel button comes through here as well as Escape and the close box.
void Form2::reject() {
    m_entered.clear();
    QDialog::reject();
}
