/*
 * Builds the panel's widgets in its constructor and owns the SequenceRunner that talks through the
 * given transport. Load and Save go through the prompts' file dialogs, and the last path used is
 * remembered for the next one. run parses the editor text, keeps the steps in m_steps and starts
 * the runner. The runner's stepFinished adds one result row per step, and finished writes the
 * summary and switches the buttons back. setTexts swaps the captions and the texts pointer used
 * for later messages.
 */
#include "bench/automation/SequencePanel.h"

#include "bench/automation/AutomationTexts.h"
#include "bench/automation/SequenceExpectation.h"
#include "bench/automation/SequenceParser.h"
#include "platform/FileReplace.h"
#include "platform/Prompts.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

SequencePanel::SequencePanel(Prompts& prompts, SequenceTransport& transport,
                             const AutomationTexts& texts, QWidget* parent)
    : QWidget(parent), m_prompts(prompts), m_runner(transport), m_texts(&texts) {
    setObjectName(QStringLiteral("SequencePanel"));
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("SequenceText"));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setPlaceholderText(
        QStringLiteral("tcp 127.0.0.1:7000\nsend \"AT\\r\"\nexpect \"OK\" 1000"));
    m_results = new QTreeWidget;
    m_results->setObjectName(QStringLiteral("SequenceResults"));
    m_results->setRootIsDecorated(false);
    // The result, time and line columns as narrow as their texts: the step takes the rest.
    m_results->setColumnCount(4);
    m_results->header()->setStretchLastSection(true);
    // Columns 0 to 2 are result, time and line; the stretched last one is the step.
    for (int column = 0; column < 3; ++column)
        m_results->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("SequenceSummary"));
    m_summary->setWordWrap(true);
    const auto button = [](const char* name) {
        auto* b = new QPushButton;
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_load = button("SequenceLoad");
    m_save = button("SequenceSave");
    m_run = button("SequenceRun");
    m_stop = button("SequenceStop");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_load, m_save, m_run, m_stop})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addLayout(buttons);
    column->addWidget(m_editor, 1);
    column->addWidget(m_results, 1);
    column->addWidget(m_summary);
    connect(m_load, &QPushButton::clicked, this, &SequencePanel::loadClicked);
    connect(m_save, &QPushButton::clicked, this, &SequencePanel::saveClicked);
    connect(m_run, &QPushButton::clicked, this, &SequencePanel::run);
    connect(m_stop, &QPushButton::clicked, this, &SequencePanel::stop);
    connect(&m_runner, &SequenceRunner::stepFinished, this, &SequencePanel::stepFinished);
    connect(&m_runner, &SequenceRunner::finished, this, &SequencePanel::runFinished);
    // The idle state: Run and Load enabled, Stop disabled.
    showRunning(false);
    // Called after the widgets exist because it sets their captions and the result header labels.
    setTexts(texts);
}

void SequencePanel::setTexts(const AutomationTexts& texts) {
    // Later summaries and faults use these texts; rows and a summary already shown keep their old
    // wording.
    m_texts = &texts;
    m_results->setHeaderLabels(texts.resultHeaders);
    m_load->setText(texts.load);
    m_save->setText(texts.save);
    m_run->setText(texts.run);
    m_stop->setText(texts.stop);
}

bool SequencePanel::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // On failure the editor and m_path are left as they were; only the summary shows the path
        // and the reason.
        m_summary->setText(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    // The file is read as UTF-8, and saving writes UTF-8 back.
    m_editor->setPlainText(QString::fromUtf8(file.readAll()));
    // The loaded path becomes the starting point for the next load or save dialog.
    m_path = path;
    m_summary->setText(path);
    return true;
}

void SequencePanel::loadClicked() {
    Prompts::FileRequest request{m_texts->loadTitle, m_texts->sequenceFilter, 1, m_path};
    const QString path = m_prompts.openFileName(this, request);
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty()) load(path);
}

void SequencePanel::saveClicked() {
    Prompts::FileRequest request{m_texts->saveTitle, m_texts->sequenceFilter, 1, m_path};
    const QString path = m_prompts.saveFileName(this, request);
    if (path.isEmpty()) return;
    QString error;
    // On failure the error is shown in a message box, and m_path keeps the previous file.
    if (!replaceFile(path, m_editor->toPlainText().toUtf8(), &error)) {
        m_prompts.messageBox(this, error, QStringLiteral("Warning"),
                             Prompts::MbOk | Prompts::MbIconError);
        return;
    }
    m_path = path;
}

void SequencePanel::run() {
    // A second run while one is going is ignored; the Run button is also disabled then.
    if (m_runner.isRunning()) return;
    const QByteArray text = m_editor->toPlainText().toUtf8();
    // The same parser and pattern check as the command-line run, so the panel and --run accept the
    // same files.
    const SequenceParseResult parsed =
        SequenceParser(&SequenceExpectation::patternFault)
            .parse({text.constData(), static_cast<std::size_t>(text.size())});
    // Results are cleared before the fault check, so a file with a fault leaves an empty list and
    // the fault in the summary.
    m_results->clear();
    if (!parsed.ok()) {
        m_summary->setText(
            m_texts->lineFault.arg(parsed.errorLine).arg(QString::fromStdString(parsed.error)));
        return;
    }
    // The steps live in the member for the whole run, apart from the local parse result, and
    // editing the text meanwhile does not touch them.
    m_steps = parsed.steps;
    m_summary->setText(m_texts->running);
    showRunning(true);
    m_runner.start(m_steps);
}

void SequencePanel::stop() {
    m_runner.stop();
}

void SequencePanel::stepFinished(const SequenceStepResult& result) {
    // A passed step gets a green PASS; a failed one gets a red FAIL with its detail after the step
    // text.
    auto* item = new QTreeWidgetItem(m_results);
    item->setText(0, result.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
    item->setForeground(0, result.passed ? QColor(0, 128, 0) : QColor(176, 0, 0));
    item->setText(1, QStringLiteral("%1 ms").arg(result.ms));
    item->setText(2, QString::number(result.step->line));
    QString step = QString::fromStdString(result.step->words);
    if (!result.detail.empty())
        step += QStringLiteral(": ") + QString::fromStdString(result.detail);
    item->setText(3, step);
    m_results->scrollToItem(item);
}

void SequencePanel::runFinished(int passed, int failed) {
    // The summary text is filled with the passed count first and then the failed count.
    m_summary->setText(m_texts->summary.arg(passed).arg(failed));
    showRunning(false);
}

void SequencePanel::showRunning(bool running) {
    m_run->setEnabled(!running);
    m_stop->setEnabled(running);
    // Save stays enabled during a run; only Load, Run and Stop switch.
    m_load->setEnabled(!running);
}
