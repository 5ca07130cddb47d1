#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
struct OptionTransfer;

// "Server I/O Options": shows and sets AllowMultiConnect, ServerTCPOptions and
// ServerSerialOptions of the option record, and who may connect (AllowedClients, MaxClients)
// and whether the session is announced (Announce). Cancel, Escape and closing the window store -1
// in AllowMultiConnect. GUI thread only.
class frmServerOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmServerOptions(OptionTransfer& options, QWidget* parent = nullptr);

    QCheckBox* chkMultiClients = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 3> OptionTCP{};
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 3> OptionSerial{};
    QGroupBox* Frame3 = nullptr; // admission and announcement
    QLineEdit* txtAllowedClients = nullptr;
    QSpinBox* spnMaxClients = nullptr; // 0: the program's limit
    QCheckBox* chkAnnounce = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel

    void Command1_Click();
    void Command2_Click();
    void reject() override;

private:
    OptionTransfer& m_options;
};
