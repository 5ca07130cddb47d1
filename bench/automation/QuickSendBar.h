#pragma once

// A pane's row of quick-send buttons (two rows of twelve at most, F1-F12 being the first
// twelve), with the buttons that open the button editor and the automatic replies.

#include "bench/automation/QuickSendData.h"

#include <QWidget>

#include <vector>

struct AutomationTexts;
class QGridLayout;
class QToolButton;

class QuickSendBar : public QWidget {
    Q_OBJECT
public:
    explicit QuickSendBar(const AutomationTexts& texts, QWidget* parent = nullptr);

    // The captions of the row's own buttons; the quick-send buttons carry the user's names.
    void setTexts(const AutomationTexts& texts);

    void setButtons(const std::vector<QuickSendButton>& buttons);
    // The button sending entry `index` (named "QuickSend<index>").
    QToolButton* button(int index) const;
    QToolButton* editButton() const { return m_edit; }
    QToolButton* repliesButton() const { return m_replies; }

Q_SIGNALS:
    void sendRequested(int index);
    void editRequested();
    void repliesRequested();

private:
    QGridLayout* m_grid;
    QToolButton* m_edit;
    QToolButton* m_replies;
    std::vector<QToolButton*> m_buttons;
};
