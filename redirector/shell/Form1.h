#pragma once

#include <QDialog>

class Prompts;
class QLabel;
class QLineEdit;
class QPushButton;
struct GlobalSettings;

// "Password": sets the password that guards the main window, typed twice. Both boxes start
// with the current password; two empty boxes remove the protection. The password reaches the
// session file at the next save. GUI thread only.
class Form1 : public QDialog {
    Q_OBJECT
public:
    Form1(GlobalSettings& settings, Prompts& prompts, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel

    void Command1_Click();
    void Command2_Click();

private:
    GlobalSettings& m_settings;
    Prompts& m_prompts;
};
