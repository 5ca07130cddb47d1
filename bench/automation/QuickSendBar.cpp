#include "bench/automation/QuickSendBar.h"

#include "bench/automation/AutomationTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

constexpr int Columns = 12;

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
    auto* room = new QWidget;
    room->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_grid = new QGridLayout(room);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(2);
    row->addWidget(room, 1);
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
    for (QToolButton* button : m_buttons)
        delete button;
    m_buttons.clear();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const int index = static_cast<int>(i);
        QString tip = QString::fromStdString(buttons[i].data.data);
        if (index < Columns) tip += QStringLiteral("  (F%1)").arg(index + 1);
        auto* button = makeButton(QStringLiteral("QuickSend%1").arg(index),
                                  QString::fromStdString(buttons[i].name), tip);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this,
                [this, index] { Q_EMIT sendRequested(index); });
        m_grid->addWidget(button, index / Columns, index % Columns);
        m_buttons.push_back(button);
    }
}

QToolButton* QuickSendBar::button(int index) const {
    return index >= 0 && index < static_cast<int>(m_buttons.size()) ? m_buttons[index] : nullptr;
}
