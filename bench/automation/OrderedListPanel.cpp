/*
 * Shows a list of texts with Add, Delete, Up and Down buttons. The panel reorders its own items,
 * but for adding and deleting it only signals and leaves the owner to change its data and call
 * setTexts. The buttons' enabled states are recomputed after every change of row, content or
 * capacity.
 */
#include "bench/automation/OrderedListPanel.h"

#include "bench/automation/AutomationTexts.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

OrderedListPanel::OrderedListPanel(const AutomationTexts& texts, QWidget* parent)
    : QWidget(parent) {
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("List"));
    const auto button = [](const char* name, const QString& text) {
        auto* b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_add = button("Add", texts.add);
    m_delete = button("Delete", texts.remove);
    m_up = button("Up", texts.up);
    m_down = button("Down", texts.down);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_delete, m_up, m_down})
        buttons->addWidget(b);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_list, 1);
    column->addLayout(buttons);
    connect(m_add, &QPushButton::clicked, this, &OrderedListPanel::addClicked);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // The panel does not remove the item itself; the owner refills the list through setTexts.
        if (m_list->currentRow() >= 0) Q_EMIT deleteClicked(m_list->currentRow());
    });
    connect(m_up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { move(1); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        updateButtons();
        Q_EMIT currentRowChanged(row);
    });
    updateButtons();
}

// Keeps the current row, clamped to the new last row: row 4 with three texts becomes 2, and an
// empty list gets -1. The list's signals stay blocked, so the owner is not told of the new row.
void OrderedListPanel::setTexts(const QStringList& texts) {
    const int row = m_list->currentRow();
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    m_list->addItems(texts);
    m_list->setCurrentRow(std::min(row, static_cast<int>(texts.size()) - 1));
    updateButtons();
}

void OrderedListPanel::setCurrentText(const QString& text) {
    // Does nothing when no row is current.
    if (QListWidgetItem* item = m_list->currentItem()) item->setText(text);
}

void OrderedListPanel::setCapacity(int capacity) {
    m_capacity = capacity;
    updateButtons();
}

// The step is -1 or 1. Leaving the list's ends is refused: row 0 with step -1 gives -1. The list
// is blocked, so the owner sees only `moved`, sent after the item has moved.
void OrderedListPanel::move(int step) {
    const int from = m_list->currentRow();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= m_list->count()) return;
    {
        const QSignalBlocker quiet(m_list);
        m_list->insertItem(to, m_list->takeItem(from));
        m_list->setCurrentRow(to);
    }
    Q_EMIT moved(from, to);
    updateButtons();
}

void OrderedListPanel::updateButtons() {
    const int row = m_list->currentRow();
    // The default capacity is large enough that adding is never stopped in practice.
    m_add->setEnabled(m_list->count() < m_capacity);
    m_delete->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    // Down needs a row below the current one.
    m_down->setEnabled(row >= 0 && row + 1 < m_list->count());
}
