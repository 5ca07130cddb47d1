#pragma once

#include <QDialog>

#include <array>

class Prompts;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct GlobalSettings;

// "Options": the program-wide settings. OK puts the dialog's values into the record at once;
// they reach the session file, and the autostart entry is brought in line, at the next save.
// Cancel leaves the record as it was. A stored ping interval or time-out outside its list
// shows, and OK keeps, the nearest entry. GUI thread only.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    frmOptions(GlobalSettings& settings, Prompts& prompts, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;      // command line run on errors
    QPushButton* Command1 = nullptr; // Browse...
    QCheckBox* Check1 = nullptr;     // log errors
    QLabel* Label2 = nullptr;
    QComboBox* Combo1 = nullptr; // packet size, editable
    QGroupBox* Frame2 = nullptr;
    QCheckBox* Check2 = nullptr; // remote pings
    QLabel* Label3 = nullptr;
    QComboBox* Combo2 = nullptr; // ping interval
    QLabel* Label4 = nullptr;
    QComboBox* Combo3 = nullptr; // ping time-out
    QCheckBox* chkLoadWithWindows = nullptr;
    QPushButton* Command2 = nullptr; // OK
    QPushButton* Command3 = nullptr; // Cancel

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    // The packet size OK stores for a typed text: its value rounded, halves to even; 2000 for
    // anything outside 1 to 10000.
    static int packetSizeFor(const QString& text);

private:
    void buildControls();

    GlobalSettings& m_settings;
    Prompts& m_prompts;
};
