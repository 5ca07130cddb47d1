#pragma once

// A list that the user adds to, deletes from and reorders, with its four buttons; the dialog
// that holds it keeps the items and follows the signals.

#include <QWidget>

struct AutomationTexts;
class QListWidget;
class QPushButton;

class OrderedListPanel : public QWidget {
    Q_OBJECT
public:
    explicit OrderedListPanel(const AutomationTexts& texts, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    void setTexts(const QStringList& texts);
    void setCurrentText(const QString& text);
    // Adding stops at `capacity` items.
    void setCapacity(int capacity);

    QPushButton* addButton() const { return m_add; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }

Q_SIGNALS:
    void addClicked();
    void deleteClicked(int row);
    // The item at `from` moved to `to` in the list already.
    void moved(int from, int to);
    void currentRowChanged(int row);

private:
    void move(int step);
    void updateButtons();

    QListWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_delete;
    QPushButton* m_up;
    QPushButton* m_down;
    int m_capacity = 1 << 30;
};
