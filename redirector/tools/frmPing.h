#pragma once

#include <QDialog>

#include <array>

class Prompts;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct EchoReply;

// "Ping IP Address": pings one host, named or dotted, with the echo data typed, and shows the
// reply. The ping runs in the background for at most the time-out of the options, and the
// dialog stays open and modal meanwhile; closing it drops the answer. GUI thread only.
class frmPing : public QDialog {
    Q_OBJECT
public:
    explicit frmPing(Prompts& prompts, QWidget* parent = nullptr);

    std::array<QLabel*, 6> Label1{}; // 0 the address; 1 to 5 the results
    QLineEdit* Text1 = nullptr;      // host name or dotted address
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr; // echo data
    QGroupBox* Frame1 = nullptr;
    std::array<QLineEdit*, 5> Text4{}; // status, address, round trip, size, data returned
    QPushButton* Command1 = nullptr;   // Ping
    QPushButton* Command3 = nullptr;   // Cancel

    void Command1_Click();
    void Command3_Click();
    // True while a ping runs.
    bool isBusy() const;

    // The replying address as the result box shows it: its four bytes, as they lie in the
    // record, read as a signed little-endian number (10.0.0.1 gives 16777226).
    static QString addressNumber(const EchoReply& reply);

private:
    void showReply(std::int32_t status, const EchoReply& reply);

    Prompts& m_prompts;
};
