/*
 * Lays out a pane's quick-send buttons in a grid inside a widget that expands across the row,
 * followed by the editor and replies buttons. setButtons replaces all quick-send buttons at once.
 * Each resize of the room widget rearranges the grid to a column count that fits its width, and a
 * click emits the clicked entry's index.
 */
#include "bench/automation/QuickSendBar.h"

#include "bench/automation/AutomationTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QEvent>
#include <QToolButton>

#include <algorithm>

namespace {

// Twelve columns, matching the F1 to F12 hints in the tooltips.
constexpr int MaxColumns = 12;
// Narrower than this, a button's name would be cut to a letter or two.
constexpr int MinButtonWidth = 72;

QToolButton* makeButton(const QString& name, const QString& text = {}, const QString& tip = {}) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(false);
    return button;
}

} // namespace

QuickSendBar::QuickSendBar(const AutomationTexts& texts, QWidget* parent) : QWidget(parent) {
    m_edit = makeButton(QStringLiteral("QuickSendEdit"));
    m_replies = makeButton(QStringLiteral("QuickSendReplies"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The buttons' room takes the row's width even while it is empty, so that the editor and
    // reply buttons stay at the right end.
    m_room = new QWidget;
    m_room->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The room's resizes come through eventFilter, which rearranges the grid.
    m_room->installEventFilter(this);
    m_grid = new QGridLayout(m_room);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(2);
    row->addWidget(m_room, 1);
    // Top alignment keeps these buttons beside the first row when the grid grows to several rows.
    row->addWidget(m_edit, 0, Qt::AlignTop);
    row->addWidget(m_replies, 0, Qt::AlignTop);
    connect(m_edit, &QToolButton::clicked, this, &QuickSendBar::editRequested);
    connect(m_replies, &QToolButton::clicked, this, &QuickSendBar::repliesRequested);
    setTexts(texts);
}

void QuickSendBar::setTexts(const AutomationTexts& texts) {
    m_edit->setText(texts.buttons);
    m_edit->setToolTip(texts.buttonsHint);
    m_replies->setText(texts.replies);
    m_replies->setToolTip(texts.repliesHint);
}

void QuickSendBar::setButtons(const std::vector<QuickSendButton>& buttons) {
    // Deleting a widget also takes it out of the grid.
    for (QToolButton* button : m_buttons)
        delete button;
    m_buttons.clear();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const int index = static_cast<int>(i);
        QString tip = QString::fromStdString(buttons[i].data.data);
        // Index 0 gets "(F1)" and index 11 gets "(F12)"; from index 12 on there is no hint.
        if (index < MaxColumns) tip += QStringLiteral("  (F%1)").arg(index + 1);
        auto* button = makeButton(QStringLiteral("QuickSend%1").arg(index),
                                  QString::fromStdString(buttons[i].name), tip);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The index is captured by value, so each button reports its own position in `buttons`.
        connect(button, &QToolButton::clicked, this,
                [this, index] { Q_EMIT sendRequested(index); });
        m_buttons.push_back(button);
    }
    // Reset so that arrange() places the new buttons even when the width has not changed.
    m_columns = 0;
    arrange();
}

bool QuickSendBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_room && event->type() == QEvent::Resize) arrange();
    return QWidget::eventFilter(watched, event);
}

void QuickSendBar::arrange() {
    // With MinButtonWidth 72, a width of 500 gives 6 columns, 30 gives 1, and 1200 gives 16,
    // clamped to 12.
    const int columns = std::clamp(m_room->width() / MinButtonWidth, 1, MaxColumns);
    // The same column count keeps every button's position.
    if (columns == m_columns) return;
    m_columns = columns;
    for (QToolButton* button : m_buttons)
        m_grid->removeWidget(button);
    // With 6 columns, index 7 goes to row 1, column 1.
    for (int index = 0; index < static_cast<int>(m_buttons.size()); ++index)
        m_grid->addWidget(m_buttons[static_cast<std::size_t>(index)], index / columns,
                          index % columns);
}

QToolButton* QuickSendBar::button(int index) const {
    // Gives nullptr for an index outside the current buttons.
    return index >= 0 && index < static_cast<int>(m_buttons.size()) ? m_buttons[index] : nullptr;
}
