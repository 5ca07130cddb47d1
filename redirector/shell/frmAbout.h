#pragma once

#include <QDialog>

class Prompts;
class QLabel;
class QPushButton;
class Shell;

// "About": the program's title and version. "System Info..." starts the desktop's
// system-information program when the machine has one. GUI thread only.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(Shell& shell, Prompts& prompts, QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

    void cmdOK_Click();
    void cmdSysInfo_Click();

    // The first system-information program found on the search path, as a quoted command line;
    // empty when there is none.
    static QString systemInfoCommand();

private:
    Shell& m_shell;
    Prompts& m_prompts;
};
