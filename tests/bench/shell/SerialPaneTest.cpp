/*
 * Checks the serial pane's link between its five setting lists and the port device, and the
 * open/close button's caption and effect. A pseudo-terminal pair is published as COM2 in the port
 * folder, so opening the port reaches a real device whose other end the test reads and writes.
 * Open failures are staged with a link to a missing device and with the terminal held open by
 * another SerialPortFile. listsEnabled() reports which lists are free; all five are locked while
 * the port is open and unlocked when it closes.
 */
#include "FormNetFixture.h"

#include "bench/serial/EComm32Error.h"
#include "bench/serial/Qxcommdevice.h"
#include "platform/SerialPortFile.h"
#include "tests/bench/serial/PtyPair.h"
#include "tests/support/TestWait.h"

#include <QComboBox>
#include <QFile>
#include <QToolButton>

class SerialPaneTest : public FormNetTest {
protected:
    // A pseudo-terminal published as COM2, chosen in the port list.
    void useTerminal() {
        ASSERT_TRUE(pty.isValid());
        // Index 1 of the port list is COM2, as index 4 is COM5 below.
        ASSERT_TRUE(pty.linkAs(portFolder, 2));
        form->cbSerial->setCurrentIndex(1);
    }
    QStringList listsEnabled() {
        QStringList enabled;
        // The port, baud, parity, data-bits and stop-bits lists, in that order.
        for (QComboBox* list : {form->cbSerial, form->cbWave, form->cbCheck, form->cbData,
                                form->cbStop})
            if (list->isEnabled())
                enabled << list->objectName();
        return enabled;
    }

    PtyPair pty;
};

TEST_F(SerialPaneTest, ListsReachThePortFromTheStart) {
    // Before any user action, the device already holds the lists' defaults: port 1, 9600 baud, no
    // parity, 8 data bits, one stop bit.
    EXPECT_EQ(form->QxCommDevice1->PortNo(), 1);
    EXPECT_EQ(form->QxCommDevice1->Baud(), br9600);
    EXPECT_EQ(form->QxCommDevice1->Parity(), ptNoParity);
    EXPECT_EQ(form->QxCommDevice1->ByteSize(), 8);
    EXPECT_EQ(form->QxCommDevice1->StopBits(), sbOneStopBit);
    EXPECT_EQ(form->cmBtn_NetConnect_L->text(), "打开");

    // List positions map straight to settings: parity 2 is even, data 0 is 5 bits, stop 1 is two
    // bits, baud 12 is 115200.
    form->cbCheck->setCurrentIndex(2);
    EXPECT_EQ(form->QxCommDevice1->Parity(), ptEvenParity);
    form->cbCheck->setCurrentIndex(0);
    EXPECT_EQ(form->QxCommDevice1->Parity(), ptNoParity);
    form->cbData->setCurrentIndex(0);
    form->cbStop->setCurrentIndex(1);
    form->cbWave->setCurrentIndex(12);
    EXPECT_EQ(form->QxCommDevice1->ByteSize(), 5);
    EXPECT_EQ(form->QxCommDevice1->StopBits(), sbTwoStopBit);
    EXPECT_EQ(form->QxCommDevice1->Baud(), br115200);
}

TEST_F(SerialPaneTest, OpensAndClosesAPortAndBytesFlow) {
    useTerminal();
    form->cmBtn_NetConnect_L->click();
    ASSERT_TRUE(form->QxCommDevice1->Active());
    EXPECT_TRUE(form->SerialOpened);
    EXPECT_EQ(form->cmBtn_NetConnect_L->text(), "关闭");
    EXPECT_TRUE(listsEnabled().isEmpty());

    const std::uint8_t out[] = {'p', 'i', 'n', 'g'};
    // Bytes written to the device must come out at the terminal's other end.
    EXPECT_EQ(form->QxCommDevice1->Write(out, 4), 4);
    EXPECT_EQ(pty.receive(4), "ping");
    ASSERT_TRUE(pty.send("pong"));
    // The pane's 10 ms poll takes what arrives.
    ASSERT_TRUE(waitUntil([&] { return form->SerialRecvCount == 4; }));

    // The language items re-caption the button to match the open port: English, then back to
    // Chinese.
    form->M0201->trigger();
    EXPECT_EQ(form->cmBtn_NetConnect_L->text(), "Close");
    form->M0202->trigger();
    EXPECT_EQ(form->cmBtn_NetConnect_L->text(), "关闭");

    form->cmBtn_NetConnect_L->click();
    EXPECT_FALSE(form->QxCommDevice1->Active());
    EXPECT_FALSE(form->SerialOpened);
    EXPECT_EQ(form->cmBtn_NetConnect_L->text(), "打开");
    EXPECT_EQ(listsEnabled().size(), 5);
}

TEST_F(SerialPaneTest, ChangingAListClosesThePortAndTheNextClickUsesIt) {
    useTerminal();
    form->cmBtn_NetConnect_L->click();
    ASSERT_TRUE(form->QxCommDevice1->Active());
    // Lists are disabled while open, as the user sees them; code can still change them.
    form->cbWave->setCurrentIndex(9);
    EXPECT_FALSE(form->QxCommDevice1->Active());
    EXPECT_TRUE(form->SerialOpened); // the last click's wish stays until the next click
    EXPECT_EQ(listsEnabled().size(), 5);
    form->cmBtn_NetConnect_L->click();
    EXPECT_TRUE(form->QxCommDevice1->Active());
    EXPECT_EQ(form->QxCommDevice1->Baud(), br38400);
}

TEST_F(SerialPaneTest, PortThatCannotOpenShowsTheEnginesMessage) {
    // com5 points at a path that does not exist, so opening position 4 fails.
    ASSERT_TRUE(QFile::link(portFolder + "/missing-device", portFolder + "/com5"));
    form->cbSerial->setCurrentIndex(4);
    form->cmBtn_NetConnect_L->click();
    EXPECT_FALSE(form->QxCommDevice1->Active());
    EXPECT_TRUE(form->SerialOpened); // unchanged
    EXPECT_EQ(form->cmBtn_NetConnect_L->text(), "打开");
    ASSERT_NE(prompts.lastQuestion(), nullptr);
    EXPECT_FALSE(prompts.lastQuestion()->text.isEmpty());
    // The prompt carries the engine's non-empty message, with only an OK button and the error
    // icon.
    EXPECT_EQ(prompts.lastQuestion()->flags, Prompts::MbOk | Prompts::MbIconError);
}

TEST_F(SerialPaneTest, OpenFailuresNameTheDeviceAndTheSystemsReason) {
    // A port whose device is missing, and one that another program holds.
    ASSERT_TRUE(QFile::link(portFolder + "/missing-device", portFolder + "/com5"));
    useTerminal();
    SerialPortFile otherProgram;
    // Keeps the terminal's slave end open from outside the pane, so COM2 reports busy.
    ASSERT_EQ(otherProgram.open(pty.slavePath()), 0);
    const std::pair<int, QString> cases[] = {
        {4, "(COM5: " + portFolder + "/com5: No such file or directory)"},
        {1, "(COM2: " + portFolder + "/com2: Device or resource busy)"},
    };
    for (const auto& [index, reason] : cases) {
        form->cbSerial->setCurrentIndex(index);
        form->cmBtn_NetConnect_L->click();
        EXPECT_FALSE(form->QxCommDevice1->Active());
        ASSERT_NE(prompts.lastQuestion(), nullptr);
        const QString shown = prompts.lastQuestion()->text;
        // The engine's open-port message, a space, then in brackets the port name, the linked path
        // and the system's error text.
        EXPECT_EQ(shown, ZaldoComm32::EComm32Error(ZaldoComm32::EComm32Error::OpenPort).Message() +
                             " " + reason);
    }
}

TEST_F(SerialPaneTest, FarEndHangingUpShowsThePortClosed) {
    useTerminal();
    form->cmBtn_NetConnect_L->click();
    ASSERT_TRUE(form->QxCommDevice1->Active());
    pty.closeMaster();
    // Closing the master hangs up the line; the pane must notice within 3 s, show the open caption
    // and unlock all five lists.
    EXPECT_TRUE(waitUntil([&] { return !form->QxCommDevice1->Active(); }, 3000));
    EXPECT_EQ(form->cmBtn_NetConnect_L->text(), "打开");
    EXPECT_EQ(listsEnabled().size(), 5);
}
