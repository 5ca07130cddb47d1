// The session window without activation: what a new window holds, the layout switch, the
// port-number check and the option dialogs.
#include "redirector/session/OptionTransfer.h"
#include "redirector/session/frmClientOptions.h"
#include "redirector/session/frmLogin.h"
#include "redirector/session/frmServerOptions.h"
#include "tests/redirector/session/SessionWindowTest.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Collects the item texts of a combo box in order, so a whole list can be compared with one
// expected QStringList in a single assertion; an empty box gives an empty list.
QStringList entries(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

using frmDocumentTest = SessionWindowTest;

// Checks a window straight from the fixture, never activated: list contents and default picks,
// captions, option boxes, field limits, the client layout, the timers and the stored option
// values.
TEST_F(frmDocumentTest, NewWindowHoldsTheDefaults) {
    const frmDocument& w = *m_window;
    // 257 entries: "None" at index 0, then COM1 to COM256, so index n holds COMn.
    ASSERT_EQ(w.Combo2->count(), 257);
    EXPECT_EQ(w.Combo2->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(w.Combo2->itemText(1), QStringLiteral("COM1"));
    EXPECT_EQ(w.Combo2->itemText(256), QStringLiteral("COM256"));
    EXPECT_EQ(w.Combo2->currentIndex(), 0);
    EXPECT_TRUE(w.Combo2->isEditable());

    // Each row gives the full expected list of one Combo1 entry and its selected index, in Combo1
    // order: row 0 selects index 6, "9600"; the data-bits row selects index 3, "8"; the last row
    // selects index 2, "8192".
    const struct {
        QStringList entries;
        int selected;
    } lists[] = {
        {{"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400",
          "57600", "115200"},
         6},
        {{"None", "Even", "Odd", "Mark", "Space"}, 0},
        {{"5", "6", "7", "8"}, 3},
        {{"1", "1.5", "2"}, 0},
        {{"None", "Xon/Xoff", "Hardware", "Opto-RS"}, 0},
        {{"1024", "4096", "8192", "16384", "32768", "65536", "131072", "262144", "524288"}, 2},
    };
    // The loop index is streamed into each failure, so a mismatch names the Combo1 entry it came
    // from.
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        EXPECT_EQ(entries(w.Combo1[i]), lists[i].entries) << i;
        EXPECT_EQ(w.Combo1[i]->currentIndex(), lists[i].selected) << i;
    }

    // Label1 indices do not follow screen order (index 5 is the baud rate, index 6 the buffer
    // size), so each row names its control directly.
    const struct {
        QWidget* control;
        const char* caption;
    } captions[] = {
        {w.Label1[0], "&Connector"},
        {w.Label1[5], "&Baud Rate"},
        {w.Label1[1], "&Parity"},
        {w.Label1[2], "&Data Bits"},
        {w.Label1[3], "&Stop Bits"},
        {w.Label1[4], "&Flow Control"},
        {w.Label1[6], "Buffer Size:"},
        {w.Label4, "Timeout value (ms):"},
        {w.Label2, "Remote Host IP Address"},
        {w.Label3, "Remote Port"},
        {w.StatusBar1[0], "COM Status:"},
        {w.StatusBar1[1], "TCP/IP Status:"},
        {w.chkVPort, "Create Virtual COM port"},
        {w.BufferSerData, "Buffer data if TCP/IP port closed"},
        {w.WaitForCr, "Wait for timeout before transmit"},
        {w.TCPOption[0], "PC act as TCP Client"},
        {w.TCPOption[1], "PC act as TCP Server"},
        {w.chkUDP, "Use UDP instead of TCP/IP"},
        {w.Command2, "I/O Options..."},
        {w.btnLogin, "Login Options..."},
        {w.Command1, "Activate"},
    };
    // A control that is not a QLabel is read as a QAbstractButton, so every row must name either a
    // label or a button.
    for (const auto& c : captions) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(c.control))
            text = label->text();
        else
            text = qobject_cast<QAbstractButton*>(c.control)->text();
        EXPECT_EQ(text, QString::fromUtf8(c.caption));
    }
    EXPECT_EQ(w.Frame1->title(), QStringLiteral("Serial Port"));
    EXPECT_EQ(w.Frame2->title(), QStringLiteral("TCP/IP Port"));
    EXPECT_EQ(w.Label1[0]->buddy(), w.Combo2); // the access key leads to its list

    // All four option boxes start unchecked.
    for (QCheckBox* box : {w.chkVPort, w.BufferSerData, w.WaitForCr, w.chkUDP})
        EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(w.txtTimeoutValue->text(), QStringLiteral("150"));
    EXPECT_EQ(w.PortNumber->text(), QStringLiteral("1000"));
    // The port field takes at most five characters, enough for 65535; the address field takes up
    // to 50.
    EXPECT_EQ(w.PortNumber->maxLength(), 5);
    EXPECT_TRUE(w.IPAddress->text().isEmpty());
    EXPECT_EQ(w.IPAddress->maxLength(), 50);
    // The client option starts checked; in that layout the remote address box shows while the
    // local address list and the login button stay hidden.
    EXPECT_TRUE(w.TCPOption[0]->isChecked());
    EXPECT_FALSE(w.IPAddress->isHidden());
    EXPECT_TRUE(w.LocalIP->isHidden());
    EXPECT_TRUE(w.btnLogin->isHidden());
    EXPECT_FALSE(w.isActive());

    // This machine's address, as the socket reports it, leads the local address box.
    EXPECT_EQ(w.LocalAddress, SocketControl::localIP());
    // The server option is enabled only if the socket reported a local address; with none, the
    // local list is not checked further.
    EXPECT_EQ(w.TCPOption[1]->isEnabled(), !w.LocalAddress.isEmpty());
    if (!w.LocalAddress.isEmpty()) {
        EXPECT_EQ(w.LocalIP->currentText(), w.LocalAddress);
        EXPECT_TRUE(entries(w.LocalIP).contains(w.LocalAddress));
    }

    // Timer1 is stopped on a new window but already has its 5000 ms interval; Timer2 runs every 50
    // ms from construction.
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 5000);
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_EQ(w.Timer2->interval(), 50);
    // Serial input is taken by events, and the Winsock1 set starts with exactly one socket.
    EXPECT_EQ(w.MSComm1.receiveMode(), SerialPortControl::ReceiveEvents);
    EXPECT_EQ(w.Winsock1.count(), 1);
    EXPECT_EQ(w.ServerMode, 0);
    EXPECT_EQ(w.AllowMultiConnect, 1);
    EXPECT_EQ(w.ConnectOnVirtualOpen, 1);
    // The three option codes, and below them both buffer capacities, are checked through their
    // sums, each sum 0 on a new window.
    EXPECT_EQ(w.ServerSerialOptions + w.ServerTCPOptions + w.ClientOptions, 0);
    EXPECT_TRUE(w.UserPrompt.isEmpty() && w.PasswordPrompt.isEmpty());
    EXPECT_EQ(w.MyBuffer.Capacity + w.SerialOutBuffer.Capacity, 0);
    // Building the window asked the user nothing.
    EXPECT_TRUE(m_prompts.questions().empty());
}

// Hundreds of sessions must not mean hundreds of running timers, each of which makes every
// timer of the program dearer: idle sessions, virtual port or not, tick on shared timers.
TEST_F(frmDocumentTest, IdleSessionsTickWithoutTimersOfTheirOwn) {
    // Three more windows, all on the fixture's m_prompts, join the fixture's own, so four sessions
    // are checked.
    std::vector<std::unique_ptr<frmDocument>> others;
    for (int i = 0; i < 3; ++i)
        others.push_back(std::make_unique<frmDocument>(m_prompts));
    std::vector<frmDocument*> windows{m_window.get()};
    for (const auto& other : others)
        windows.push_back(other.get());
    // Windows 1 and 2 get virtual ports COM2 and COM3 while windows 0 and 3 have none, covering
    // both kinds of idle session.
    windows[1]->VSPort1.create(QStringLiteral("COM2"));
    windows[2]->VSPort1.create(QStringLiteral("COM3"));
    for (frmDocument* w : windows) {
        // Timers owned by the window and by its virtual port are gathered; none may run, yet
        // LedTicks must still change within 2000 ms, so the ticks come from outside these objects.
        const QList<QTimer*> timers =
            w->findChildren<QTimer*>() + w->VSPort1.findChildren<QTimer*>();
        EXPECT_TRUE(
            std::none_of(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive(); }));
        const std::int32_t before = w->LedTicks;
        EXPECT_TRUE(waitUntil([&] { return w->LedTicks != before; }, 2000));
    }
}

TEST_F(frmDocumentTest, LayoutSwitchesBetweenClientAndServer) {
    frmDocument& w = *m_window;
    // Checking the server option swaps the remote address box for the local address list and
    // relabels both captions.
    w.TCPOption[1]->setChecked(true); // as a click, or a session file, selects it
    EXPECT_TRUE(w.IPAddress->isHidden());
    EXPECT_FALSE(w.LocalIP->isHidden());
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Local IP Address"));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("Local Port"));

    // Checking the client option again restores the remote layout and the captions of a new
    // window.
    w.TCPOption[0]->setChecked(true);
    EXPECT_FALSE(w.IPAddress->isHidden());
    EXPECT_TRUE(w.LocalIP->isHidden());
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Remote Host IP Address"));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("Remote Port"));

    w.TCPOption_Click(1); // called by name, the buttons stay as they are
    // The handler alone sets the layout: index 1 shows the local list even though the client
    // button stays checked.
    EXPECT_FALSE(w.LocalIP->isHidden());
    EXPECT_TRUE(w.TCPOption[0]->isChecked());
}

// 65535 is the highest port taken quietly; 65536 and 99999 warn, while a negative number, letters
// and exponent text warn not at all, and every text stays as typed.
TEST_F(frmDocumentTest, WarnsWhileTypingAPortAbove65535) {
    const struct {
        const char* text;
        bool warns;
    } cases[] = {{"65535", false}, {"65536", true}, {"99999", true},
                 {"-1", false},    {"abc", false},  {"7e10", false}};
    for (const auto& c : cases) {
        // Questions are cleared per case so the count covers only this one text.
        m_prompts.clear();
        m_window->PortNumber->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(m_window->PortNumber->text(), QString::fromLatin1(c.text)); // left as typed
        // ASSERT ends the case before front() is read whenever no warning was expected.
        ASSERT_EQ(m_prompts.questions().size(), c.warns ? 1u : 0u) << c.text;
        if (c.warns) {
            const ScriptedPrompts::Question& box = m_prompts.questions().front();
            EXPECT_EQ(box.text, QStringLiteral("Port numbers must range between 0 and 65565"));
            // The warning is a single box with only an OK button, captioned Error.
            EXPECT_EQ(box.caption, QStringLiteral("Error"));
            EXPECT_EQ(box.flags, Prompts::MbOk);
        }
    }
}

// OK stores the dialog's choices in the session; Cancel and any other close keep the stored
// values.
TEST_F(frmDocumentTest, ClientOptionsDialogStoresOnOkOnly) {
    frmDocument& w = *m_window;
    // The script acts on the next modal dialog and returns the dialog's result after its button is
    // clicked.
    m_prompts.setNextModal([](QDialog& shown) {
        auto& dialog = dynamic_cast<frmClientOptions&>(shown);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Client I/O Options"));
        EXPECT_EQ(dialog.Option1[2]->text(), QStringLiteral("Disable output to TCP/IP port."));
        // Option 0 and the checked connect box reflect a new window's ClientOptions 0 and
        // ConnectOnVirtualOpen 1.
        EXPECT_TRUE(dialog.Option1[0]->isChecked()); // shows the session's values
        EXPECT_TRUE(dialog.chkConnectOnVirtualPort->isChecked());
        // Picking option 2, clearing the connect box and pressing OK (Command1) must store 2 and
        // 0.
        dialog.Option1[2]->click();
        dialog.chkConnectOnVirtualPort->click();
        dialog.Command1->click();
        return dialog.result();
    });
    w.Command2_Click();
    EXPECT_EQ(w.ClientOptions, 2);
    EXPECT_EQ(w.ConnectOnVirtualOpen, 0);

    // Cancel, and closing the dialog any other way, change nothing.
    for (bool useButton : {true, false}) {
        // Both passes change the same two controls; one ends with Cancel (Command2), the other
        // with reject(); each must leave 2 and 0 in place.
        m_prompts.setNextModal([useButton](QDialog& shown) {
            auto& dialog = dynamic_cast<frmClientOptions&>(shown);
            // The dialog reopens on the stored values, so option 2 is already checked.
            EXPECT_TRUE(dialog.Option1[2]->isChecked());
            dialog.Option1[1]->click();
            dialog.chkConnectOnVirtualPort->click();
            if (useButton)
                dialog.Command2->click();
            else
                dialog.reject(); // Escape or the window's close button
            return dialog.result();
        });
        // This pass opens the dialog through the button's click instead of calling Command2_Click.
        w.Command2->click();
        EXPECT_EQ(w.ClientOptions, 2);
        EXPECT_EQ(w.ConnectOnVirtualOpen, 0);
    }
}

TEST_F(frmDocumentTest, ServerOptionsDialogStoresOnOkOnly) {
    frmDocument& w = *m_window;
    // With server mode selected the same handler opens frmServerOptions; ServerTCPOptions 1 must
    // show as OptionTCP[1].
    w.TCPOption[1]->setChecked(true);
    w.ServerTCPOptions = 1;
    m_prompts.setNextModal([](QDialog& shown) {
        auto& dialog = dynamic_cast<frmServerOptions&>(shown);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Server I/O Options"));
        EXPECT_EQ(dialog.Frame2->title(), QStringLiteral("Inbound serial data options"));
        EXPECT_EQ(dialog.Command1->text(), QStringLiteral("&OK"));
        // AllowMultiConnect 1, ServerTCPOptions 1 and ServerSerialOptions 0 appear as these three
        // checked controls.
        EXPECT_TRUE(dialog.chkMultiClients->isChecked());
        EXPECT_TRUE(dialog.OptionTCP[1]->isChecked());
        EXPECT_TRUE(dialog.OptionSerial[0]->isChecked());
        dialog.chkMultiClients->click();
        dialog.OptionTCP[2]->click();
        dialog.OptionSerial[1]->click();
        dialog.Command1->click();
        return dialog.result();
    });
    w.Command2_Click();
    // OK stored all three changes: multi-client off, TCP option 2, serial option 1.
    EXPECT_EQ(w.AllowMultiConnect, 0);
    EXPECT_EQ(w.ServerTCPOptions, 2);
    EXPECT_EQ(w.ServerSerialOptions, 1);

    // The second dialog changes two controls and cancels, so the values stored by the first stay.
    m_prompts.setNextModal([](QDialog& shown) {
        auto& dialog = dynamic_cast<frmServerOptions&>(shown);
        dialog.chkMultiClients->click();
        dialog.OptionTCP[0]->click();
        dialog.Command2->click();
        return dialog.result();
    });
    w.Command2_Click();
    EXPECT_EQ(w.AllowMultiConnect, 0);
    EXPECT_EQ(w.ServerTCPOptions, 2);
    EXPECT_EQ(w.ServerSerialOptions, 1);
    // No dialog or message appeared without a script.
    EXPECT_EQ(m_prompts.unscripted(), 0);
}

TEST_F(frmDocumentTest, StoredOptionOutsideTheButtonsSurvivesOk) {
    frmDocument& w = *m_window;
    // 7 matches no radio button, so the dialog opens with none checked and OK must keep 7 rather
    // than replace it.
    w.ClientOptions = 7; // as a session file may hold it
    m_prompts.setNextModal([](QDialog& shown) {
        auto& dialog = dynamic_cast<frmClientOptions&>(shown);
        for (QRadioButton* option : dialog.Option1)
            EXPECT_FALSE(option->isChecked());
        dialog.Command1->click();
        return dialog.result();
    });
    w.Command2_Click();
    EXPECT_EQ(w.ClientOptions, 7);
}

TEST_F(frmDocumentTest, LoginDialogCarriesThePromptTexts) {
    frmDocument& w = *m_window;
    // Only the user prompt is preset; the dialog shows it and the script fills the other three
    // fields before OK.
    w.UserPrompt = QStringLiteral("Username:");
    m_prompts.setNextModal([](QDialog& shown) {
        auto& dialog = dynamic_cast<frmLogin&>(shown);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Client Login Options"));
        EXPECT_EQ(dialog.txtUserPrompt->text(), QStringLiteral("Username:"));
        dialog.txtUserPromptResponse->setText(QStringLiteral("operator"));
        dialog.txtPasswordPrompt->setText(QStringLiteral("Password:"));
        dialog.txtPasswordPromptResponse->setText(QStringLiteral("secret"));
        dialog.Command1->click();
        return dialog.result();
    });
    w.btnLogin_Click();
    EXPECT_EQ(w.UserPrompt, QStringLiteral("Username:"));
    EXPECT_EQ(w.UserPromptResponse, QStringLiteral("operator"));
    EXPECT_EQ(w.PasswordPrompt, QStringLiteral("Password:"));
    EXPECT_EQ(w.PasswordPromptResponse, QStringLiteral("secret"));
    // OK leaves the shared LoginCancelled flag false.
    EXPECT_FALSE(OptionTransfer::shared().LoginCancelled);

    // Cancelled, or ended without OK: the texts stay.
    m_prompts.setNextModal([](QDialog& shown) {
        auto& dialog = dynamic_cast<frmLogin&>(shown);
        dialog.txtUserPrompt->setText(QStringLiteral("changed"));
        dialog.Command2->click();
        return dialog.result();
    });
    // The first of two runs ends with Cancel; the second returns Rejected without touching any
    // button. Each edits the user prompt, and neither edit is stored.
    w.btnLogin_Click();
    m_prompts.setNextModal([](QDialog& shown) {
        dynamic_cast<frmLogin&>(shown).txtUserPrompt->setText(QStringLiteral("changed"));
        return int(QDialog::Rejected);
    });
    w.btnLogin_Click();
    EXPECT_EQ(w.UserPrompt, QStringLiteral("Username:"));
    // Cancelling sets the shared flag, which OptionTransfer keeps outside any one window.
    EXPECT_TRUE(OptionTransfer::shared().LoginCancelled);
}

// UpdateStatus copies the nine fields of the shared record into a window, and Getstatus copies
// that window's nine back into the record.
TEST_F(frmDocumentTest, GetstatusAndUpdateStatusCopyTheNineValues) {
    OptionTransfer& record = OptionTransfer::shared();
    // The record is shared between windows and outlives each test, so it is reset before the
    // values are set.
    record = OptionTransfer{};
    record.AllowMultiConnect = 0;
    record.ServerSerialOptions = 2;
    record.ServerTCPOptions = 1;
    record.ClientOptions = 2;
    record.ConnectOnVirtualOpen = 0;
    record.UserPrompt = QStringLiteral("u");
    record.UserPromptResponse = QStringLiteral("ur");
    record.PasswordPrompt = QStringLiteral("p");
    record.PasswordPromptResponse = QStringLiteral("pr");
    m_window->UpdateStatus();

    frmDocument other(m_prompts);
    other.Getstatus(); // a fresh session's values replace the record's
    EXPECT_EQ(record.AllowMultiConnect, 1);
    EXPECT_EQ(record.ConnectOnVirtualOpen, 1);
    EXPECT_TRUE(record.UserPrompt.isEmpty());

    // Getstatus from m_window brings back every value UpdateStatus gave it, showing that the
    // earlier call stored all nine.
    m_window->Getstatus();
    EXPECT_EQ(record.AllowMultiConnect, 0);
    EXPECT_EQ(record.ServerSerialOptions, 2);
    EXPECT_EQ(record.ServerTCPOptions, 1);
    EXPECT_EQ(record.ClientOptions, 2);
    EXPECT_EQ(record.ConnectOnVirtualOpen, 0);
    EXPECT_EQ(record.UserPrompt, QStringLiteral("u"));
    EXPECT_EQ(record.UserPromptResponse, QStringLiteral("ur"));
    EXPECT_EQ(record.PasswordPrompt, QStringLiteral("p"));
    EXPECT_EQ(record.PasswordPromptResponse, QStringLiteral("pr"));
}

} // namespace
