#pragma once

#include <QDialog>

class Prompts;
class QLabel;
class QLineEdit;
class QPushButton;

// "Resolve IP Address from Host Name:": looks up a host's first IPv4 address. The look-up runs
// in the background and gives up after a few seconds; the dialog stays open and modal
// meanwhile, and closing it drops the answer. GUI thread only.
class frmResolve : public QDialog {
    Q_OBJECT
public:
    explicit frmResolve(Prompts& prompts, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* txtHostName = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtIPAddress = nullptr;
    QPushButton* Command1 = nullptr; // Resolve IP Address
    QPushButton* Command3 = nullptr; // Help...: there is no help for it, so it stays disabled
    QPushButton* Command4 = nullptr; // Cancel

    void Command1_Click();
    void Command4_Click();
    // True while a look-up runs.
    bool isBusy() const;

private:
    void showAddress(const QString& name, const QString& address);

    Prompts& m_prompts;
};
