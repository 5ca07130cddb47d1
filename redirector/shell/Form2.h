#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Velmar Password": asks for the password. OK hands the typed text to `entered`; Cancel,
// Escape and the close box leave it empty. Its texts are fixed, not taken from the string
// table. GUI thread only.
class Form2 : public QDialog {
    Q_OBJECT
public:
    explicit Form2(QString& entered, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel

    void Command1_Click();
    void Command2_Click();
    void reject() override;

private:
    QString& m_entered;
};
