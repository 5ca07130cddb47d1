#pragma once

// The editor of a pane's automatic replies: rows added, deleted, reordered (the first row that
// matches answers), switched on and off, each with its counter, which follows the replies
// while the editor is open. OK keeps the changes only when every switched-on row can work.
// Run it through the prompts (runModal), as every dialog of the bench.

#include "bench/automation/AutoReplyRule.h"

#include <QDialog>

#include <vector>

struct AutomationTexts;
class OrderedListPanel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QuickSendDataForm;

class AutoReplyEditor : public QDialog {
    Q_OBJECT
public:
    // `texts` outlives the editor (AutomationTexts::of gives such texts).
    AutoReplyEditor(std::vector<AutoReplyRule> rules, const AutomationTexts& texts,
                    QWidget* parent = nullptr);

    const std::vector<AutoReplyRule>& rules() const { return m_rules; }
    // A row answered meanwhile: its counter goes up here too.
    void countReply(int row);

    OrderedListPanel* listPanel() const { return m_list; }
    QCheckBox* onBox() const { return m_on; }
    QComboBox* kindList() const { return m_kind; }
    QLineEdit* patternBox() const { return m_pattern; }
    QuickSendDataForm* replyForm() const { return m_reply; }
    QSpinBox* delayBox() const { return m_delay; }
    QLabel* countLabel() const { return m_count; }
    QLabel* faultLabel() const { return m_fault; }

    void accept() override;

private:
    void showRow(int row);
    void takeEdits();
    QString rowText(const AutoReplyRule& rule) const;
    QStringList rowTexts() const;

    const AutomationTexts& m_texts;
    std::vector<AutoReplyRule> m_rules;
    // Where each row came from in the replier's list, so its counter can follow; -1 for new rows.
    std::vector<int> m_origin;
    OrderedListPanel* m_list;
    QCheckBox* m_on;
    QComboBox* m_kind;
    QLineEdit* m_pattern;
    QuickSendDataForm* m_reply;
    QSpinBox* m_delay;
    QLabel* m_count;
    QLabel* m_fault;
};
