/*
 * Edits a copy of a pane's reply rows in a dialog, while `m_origin` records, row by row, which of
 * the replier's rows each one came from. Choosing a row calls showRow, which fills the fields from
 * the rule. User edits to those fields call takeEdits, which writes them back into that rule and
 * into its list text. Adding, deleting and moving rows change `m_rules` and `m_origin` together,
 * so countReply can still find a row by its original index. accept closes the dialog only when
 * every switched-on row passes AutoReplyRule::fault.
 */
#include "bench/automation/AutoReplyEditor.h"

#include "bench/automation/AutomationTexts.h"
#include "bench/automation/ListEditorFrame.h"
#include "bench/automation/OrderedListPanel.h"
#include "bench/automation/QuickSendDataForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>

AutoReplyEditor::AutoReplyEditor(std::vector<AutoReplyRule> rules, const AutomationTexts& texts,
                                 QWidget* parent)
    : QDialog(parent), m_texts(texts), m_rules(std::move(rules)) {
    setObjectName(QStringLiteral("AutoReplyEditor"));
    setWindowTitle(texts.replyEditorTitle);
    // At the start, row i came from the replier's row i; countReply relies on this mapping.
    for (std::size_t i = 0; i < m_rules.size(); ++i)
        m_origin.push_back(static_cast<int>(i));
    m_list = new OrderedListPanel(texts);
    m_list->setCapacity(static_cast<int>(AutoReplyRule::MaxPerPane));
    m_on = new QCheckBox(texts.on);
    m_on->setObjectName(QStringLiteral("On"));
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("Kind"));
    // The items must keep the order of ReplyPatternKind, because showRow and takeEdits cast
    // between the combo's index and the kind.
    m_kind->addItems(texts.patternKinds);
    m_pattern = new QLineEdit;
    m_pattern->setObjectName(QStringLiteral("Pattern"));
    m_reply = new QuickSendDataForm(texts);
    m_delay = new QSpinBox;
    m_delay->setObjectName(QStringLiteral("Delay"));
    m_delay->setRange(0, AutoReplyRule::MaxDelayMs);
    m_delay->setSuffix(texts.delayUnit);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("Count"));
    m_fault = makeFaultLine();

    auto* when = new QFormLayout;
    when->addRow(QString(), m_on);
    when->addRow(texts.frameHolds, m_kind);
    when->addRow(QString(), m_pattern);
    auto* replyBox = new QGroupBox(texts.reply);
    auto* replyLayout = new QFormLayout(replyBox);
    replyLayout->addRow(m_reply);
    replyLayout->addRow(texts.delay, m_delay);
    auto* right = new QVBoxLayout;
    right->addLayout(when);
    right->addWidget(replyBox);
    right->addWidget(m_count);
    layOutListEditor(*this, m_list, right, m_fault, texts);

    connect(m_list, &OrderedListPanel::addClicked, this, [this] {
        // A new row is a default rule: switched on, text kind, empty pattern. accept therefore
        // refuses it until it has a pattern or is switched off.
        m_rules.push_back({});
        // -1 matches no index the replier reports, so a new row's counter stays at zero.
        m_origin.push_back(-1);
        m_list->setTexts(rowTexts());
        m_list->list()->setCurrentRow(static_cast<int>(m_rules.size()) - 1);
    });
    connect(m_list, &OrderedListPanel::deleteClicked, this, [this](int row) {
        // Both vectors are erased at the same index, which keeps `m_origin` parallel to `m_rules`.
        m_rules.erase(m_rules.begin() + row);
        m_origin.erase(m_origin.begin() + row);
        m_list->setTexts(rowTexts());
        // Refreshes the fields for whichever row the list now marks as current, including -1 when
        // no row is left.
        showRow(m_list->list()->currentRow());
    });
    connect(m_list, &OrderedListPanel::moved, this, [this](int from, int to) {
        // The origins move with their rules, so a counter keeps following its row after the row is
        // reordered.
        std::swap(m_rules[static_cast<std::size_t>(from)], m_rules[static_cast<std::size_t>(to)]);
        std::swap(m_origin[static_cast<std::size_t>(from)], m_origin[static_cast<std::size_t>(to)]);
    });
    connect(m_list, &OrderedListPanel::currentRowChanged, this, &AutoReplyEditor::showRow);
    // clicked, activated and textEdited fire only on user action, so showRow's setters do not call
    // takeEdits through these signals.
    connect(m_on, &QCheckBox::clicked, this, &AutoReplyEditor::takeEdits);
    connect(m_kind, &QComboBox::activated, this, &AutoReplyEditor::takeEdits);
    connect(m_pattern, &QLineEdit::textEdited, this, &AutoReplyEditor::takeEdits);
    connect(m_reply, &QuickSendDataForm::edited, this, &AutoReplyEditor::takeEdits);
    connect(m_delay, &QSpinBox::valueChanged, this, &AutoReplyEditor::takeEdits);

    m_list->setTexts(rowTexts());
    // An empty list selects nothing, which leaves the fields disabled and showing a default rule.
    m_list->list()->setCurrentRow(m_rules.empty() ? -1 : 0);
    showRow(m_list->list()->currentRow());
}

QString AutoReplyEditor::rowText(const AutoReplyRule& rule) const {
    // For example, a switched-on row with pattern OK\r, reply pong and 3 replies reads "[on]  OK\r
    // -> pong (3)". The pattern and the reply are shown as typed, not decoded.
    return QStringLiteral("%1 %2 -> %3 (%4)")
        .arg(rule.on ? m_texts.rowOn : m_texts.rowOff, QString::fromStdString(rule.pattern),
             QString::fromStdString(rule.reply.data))
        .arg(rule.count);
}

QStringList AutoReplyEditor::rowTexts() const {
    QStringList texts;
    for (const AutoReplyRule& rule : m_rules)
        texts << rowText(rule);
    return texts;
}

void AutoReplyEditor::showRow(int row) {
    // An out-of-range row (-1 or past the end) disables the fields and shows a default rule's
    // values.
    const bool valid = row >= 0 && row < static_cast<int>(m_rules.size());
    for (QWidget* w : std::initializer_list<QWidget*>{m_on, m_kind, m_pattern, m_reply, m_delay})
        w->setEnabled(valid);
    const AutoReplyRule shown = valid ? m_rules[static_cast<std::size_t>(row)] : AutoReplyRule{};
    // valueChanged also fires on setValue. Without the blocker, showing a row would call takeEdits
    // and rewrite that row.
    const QSignalBlocker quiet(m_delay);
    m_on->setChecked(shown.on);
    m_kind->setCurrentIndex(static_cast<int>(shown.kind));
    m_pattern->setText(QString::fromStdString(shown.pattern));
    m_reply->setData(shown.reply);
    m_delay->setValue(shown.delayMs);
    m_count->setText(m_texts.repliesSent.arg(shown.count));
}

void AutoReplyEditor::takeEdits() {
    const int row = m_list->list()->currentRow();
    // Edits that arrive with no row selected are dropped.
    if (row < 0 || row >= static_cast<int>(m_rules.size())) return;
    AutoReplyRule& rule = m_rules[static_cast<std::size_t>(row)];
    rule.on = m_on->isChecked();
    // currentIndex is -1 when the combo has no selection; clamping it to 0 makes that case the
    // text kind.
    rule.kind = static_cast<ReplyPatternKind>(std::max(0, m_kind->currentIndex()));
    rule.pattern = m_pattern->text().toStdString();
    rule.reply = m_reply->data();
    rule.delayMs = m_delay->value();
    // Only the current item's text is rebuilt; the other rows are unchanged.
    m_list->setCurrentText(rowText(rule));
}

void AutoReplyEditor::countReply(int origin) {
    // Rows are found by origin, not by position. For example, the replier's row 2, moved to the
    // top here, still gets its count.
    for (std::size_t row = 0; row < m_origin.size(); ++row) {
        if (m_origin[row] != origin) continue;
        ++m_rules[row].count;
        if (QListWidgetItem* item = m_list->list()->item(static_cast<int>(row)))
            item->setText(rowText(m_rules[row]));
        // The counter label is updated only when that row is the one shown.
        if (static_cast<int>(row) == m_list->list()->currentRow())
            m_count->setText(m_texts.repliesSent.arg(m_rules[row].count));
    }
}

void AutoReplyEditor::accept() {
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        // Switched-off rows are not checked, so they may keep a fault.
        if (!m_rules[i].on) continue;
        if (const std::string fault = m_rules[i].fault(); !fault.empty()) {
            m_list->list()->setCurrentRow(static_cast<int>(i));
            // The reported row number is 1-based. For example, the third row with an empty pattern
            // shows "Row 3: the pattern is empty".
            m_fault->setText(m_texts.rowFault.arg(i + 1).arg(QString::fromStdString(fault)));
            return;
        }
    }
    // Reached only when no switched-on row has a fault.
    QDialog::accept();
}
