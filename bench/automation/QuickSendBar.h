#pragma once

// A pane's rows of quick-send buttons (twelve a row at most, F1-F12 being the first twelve;
// fewer a row where the pane is narrow, so that names stay readable), with the buttons that
// open the button editor and the automatic replies.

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the buttons into rows that fit the room's width.
    void arrange();

    QWidget* m_room;
    QGridLayout* m_grid;
    int m_columns = 0;
    QToolButton* m_edit;
    QToolButton* m_replies;
    std::vector<QToolButton*> m_buttons;
};
