/*
 * Edits a list of quick-send buttons in a dialog. m_buttons holds the data, and the list panel
 * shows only the names. The panel's add, delete and move signals change m_buttons, and a change of
 * row loads that entry into the name line and the data form. Edits are written back into the
 * current entry, and accept() refuses to close until every entry's bytes parse.
 */
#include "bench/automation/QuickSendEditor.h"

#include "bench/automation/AutomationTexts.h"
#include "bench/automation/ListEditorFrame.h"
#include "bench/automation/OrderedListPanel.h"
#include "bench/automation/QuickSendDataForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

QuickSendEditor::QuickSendEditor(std::vector<QuickSendButton> buttons, const AutomationTexts& texts,
                                 QWidget* parent)
    : QDialog(parent), m_buttons(std::move(buttons)) {
    setObjectName(QStringLiteral("QuickSendEditor"));
    setWindowTitle(texts.buttonEditorTitle);
    m_list = new OrderedListPanel(texts);
    // The panel disables Add at this many entries.
    m_list->setCapacity(static_cast<int>(QuickSendButton::MaxPerPane));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("Name"));
    m_form = new QuickSendDataForm(texts);
    m_fault = makeFaultLine();
    auto* fields = new QFormLayout;
    fields->addRow(texts.name, m_name);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(m_form);
    layOutListEditor(*this, m_list, right, m_fault, texts);

    connect(m_list, &OrderedListPanel::addClicked, this, [this, newButton = texts.newButton] {
        // The name template gets the new count: with 3 buttons, the new one gets 4. Setting the
        // current row outside setTexts emits currentRowChanged, which shows the new entry.
        m_buttons.push_back({newButton.arg(m_buttons.size() + 1).toStdString(), {}});
        m_list->setTexts(names());
        m_list->list()->setCurrentRow(static_cast<int>(m_buttons.size()) - 1);
    });
    connect(m_list, &OrderedListPanel::deleteClicked, this, [this](int row) {
        // The panel emits delete only for a valid current row.
        m_buttons.erase(m_buttons.begin() + row);
        m_list->setTexts(names());
        // setTexts blocks the list's signals, so the row it left current is shown here.
        showRow(m_list->list()->currentRow());
    });
    connect(m_list, &OrderedListPanel::moved, this, [this](int from, int to) {
        // Moves go one step at a time, so swapping the two neighbours gives the same order as the
        // move.
        std::swap(m_buttons[static_cast<std::size_t>(from)],
                  m_buttons[static_cast<std::size_t>(to)]);
    });
    connect(m_list, &OrderedListPanel::currentRowChanged, this, &QuickSendEditor::showRow);
    // Name edits and form edits both write the whole current entry.
    connect(m_name, &QLineEdit::textEdited, this, &QuickSendEditor::takeEdits);
    connect(m_form, &QuickSendDataForm::edited, this, &QuickSendEditor::takeEdits);

    m_list->setTexts(names());
    // Starts on the first entry, or on none when the list is empty.
    m_list->list()->setCurrentRow(m_buttons.empty() ? -1 : 0);
    showRow(m_list->list()->currentRow());
}

QStringList QuickSendEditor::names() const {
    QStringList names;
    for (const QuickSendButton& button : m_buttons)
        names << QString::fromStdString(button.name);
    return names;
}

void QuickSendEditor::showRow(int row) {
    // Without a valid row, an empty entry is shown with its fields disabled.
    const bool valid = row >= 0 && row < static_cast<int>(m_buttons.size());
    m_name->setEnabled(valid);
    m_form->setEnabled(valid);
    const QuickSendButton shown =
        valid ? m_buttons[static_cast<std::size_t>(row)] : QuickSendButton{};
    m_name->setText(QString::fromStdString(shown.name));
    m_form->setData(shown.data);
}

void QuickSendEditor::takeEdits() {
    const int row = m_list->list()->currentRow();
    // With no current row, edits are ignored.
    if (row < 0 || row >= static_cast<int>(m_buttons.size())) return;
    QuickSendButton& button = m_buttons[static_cast<std::size_t>(row)];
    button.name = m_name->text().toStdString();
    button.data = m_form->data();
    // Only the current item's text changes, so the selection and the other rows stay as they are.
    m_list->setCurrentText(m_name->text());
}

void QuickSendEditor::accept() {
    // The first entry whose bytes do not parse is selected, which shows it. The fault line then
    // names it and gives the reason, and the dialog stays open.
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const ParsedBytes bytes = m_buttons[i].data.bytes();
        if (!bytes.ok()) {
            m_list->list()->setCurrentRow(static_cast<int>(i));
            m_fault->setText(QStringLiteral("%1: %2").arg(QString::fromStdString(m_buttons[i].name),
                                                          QString::fromStdString(bytes.error)));
            return;
        }
    }
    // Closes only once every entry has parsed.
    QDialog::accept();
}
