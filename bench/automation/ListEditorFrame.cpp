/*
 * Builds the shared frame of the list editors: a list on the left, fields on the right, then a
 * fault line and OK and Cancel at the bottom.
 */
#include "bench/automation/ListEditorFrame.h"

#include "bench/automation/AutomationTexts.h"
#include "bench/automation/OrderedListPanel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The label has no parent until a layout places it in the dialog.
QLabel* makeFaultLine() {
    auto* fault = new QLabel;
    fault->setObjectName(QStringLiteral("Fault"));
    fault->setStyleSheet(QStringLiteral("color: #b00000"));
    fault->setWordWrap(true);
    return fault;
}

void layOutListEditor(QDialog& dialog, OrderedListPanel* list, QVBoxLayout* fields, QLabel* fault,
                      const AutomationTexts& texts) {
    fields->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(list, 1);
    // The fields get twice the list's share of the extra width.
    body->addLayout(fields, 2);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    texts.nameButtons(box);
    auto* column = new QVBoxLayout(&dialog);
    column->addLayout(body, 1);
    column->addWidget(fault);
    column->addWidget(box);
    // QDialog::accept is virtual, so an editor's own accept override, such as AutoReplyEditor's
    // check, runs when OK is pressed.
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
}
