#pragma once

// The editor of a pane's quick-send buttons: add, edit, delete and reorder, up to 24. OK keeps
// the changes only when every button's data can be sent; the first fault is shown instead.
// Run it through the prompts (runModal), as every dialog of the bench.

#include "bench/automation/QuickSendData.h"

#include <QDialog>

#include <vector>

struct AutomationTexts;
class OrderedListPanel;
class QLabel;
class QLineEdit;
class QuickSendDataForm;

class QuickSendEditor : public QDialog {
    Q_OBJECT
public:
    // `texts` outlives the editor (AutomationTexts::of gives such texts).
    QuickSendEditor(std::vector<QuickSendButton> buttons, const AutomationTexts& texts,
                    QWidget* parent = nullptr);

    const std::vector<QuickSendButton>& buttons() const { return m_buttons; }

    OrderedListPanel* listPanel() const { return m_list; }
    QLineEdit* nameBox() const { return m_name; }
    QuickSendDataForm* dataForm() const { return m_form; }
    QLabel* faultLabel() const { return m_fault; }

    void accept() override;

private:
    void showRow(int row);
    void takeEdits();
    QStringList names() const;

    std::vector<QuickSendButton> m_buttons;
    OrderedListPanel* m_list;
    QLineEdit* m_name;
    QuickSendDataForm* m_form;
    QLabel* m_fault;
};
