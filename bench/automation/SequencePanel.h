#pragma once

// The window's Sequence panel: a test sequence loaded, edited, saved, run and stopped, each
// step listed with PASS or FAIL and its time as it ends, then the summary. The file is checked
// before anything runs; its first fault is shown with the line. The dialogue itself shows in
// the panes' receive boxes, since the sequence talks through them.

#include "bench/automation/SequenceRunner.h"

#include <QWidget>

struct AutomationTexts;
class Prompts;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class SequencePanel : public QWidget {
    Q_OBJECT
public:
    // `texts` outlive the panel (AutomationTexts::of gives such texts).
    SequencePanel(Prompts& prompts, SequenceTransport& transport, const AutomationTexts& texts,
                  QWidget* parent = nullptr);

    // Captions in the window's language; a shown result or summary stays as it was written.
    void setTexts(const AutomationTexts& texts);

    QPlainTextEdit* editor() const { return m_editor; }
    QTreeWidget* results() const { return m_results; }
    QLabel* summary() const { return m_summary; }
    QPushButton* runButton() const { return m_run; }
    QPushButton* stopButton() const { return m_stop; }
    SequenceRunner& runner() { return m_runner; }

    // Reads a file into the editor; false (shown in the summary) when it cannot be read.
    bool load(const QString& path);
    void run();
    void stop();

private:
    void loadClicked();
    void saveClicked();
    void stepFinished(const SequenceStepResult& result);
    void runFinished(int passed, int failed);
    void showRunning(bool running);

    Prompts& m_prompts;
    SequenceRunner m_runner;
    const AutomationTexts* m_texts;
    SequenceSteps m_steps; // the running sequence: the editor may change meanwhile
    QString m_path;
    QPlainTextEdit* m_editor;
    QTreeWidget* m_results;
    QLabel* m_summary;
    QPushButton* m_load;
    QPushButton* m_save;
    QPushButton* m_run;
    QPushButton* m_stop;
};
