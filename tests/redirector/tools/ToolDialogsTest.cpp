// The ping tool and the resolver: what they show, and that the work runs in the background
// while the dialog stays usable. Every host is on this machine.
#include "platform/ScriptedPrompts.h"
#include "redirector/tools/PingCode.h"
#include "redirector/tools/frmPing.h"
#include "redirector/tools/frmResolve.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

// Fixture around one ping dialog whose message boxes go to scripted prompts. m_prompts is declared
// before m_dialog, so it already exists when the dialog is constructed with it and is still alive
// when the dialog is destroyed.
class frmPingTest : public ::testing::Test {
protected:
    // Pings `host` with `data` and waits for the answer; false when none came.
    bool ping(const QString& host, const QString& data) {
        m_dialog.Text1->setText(host);
        m_dialog.Text2->setText(data);
        m_dialog.Command1->click();
        // waitUntil returns false when the dialog is still busy after the wait runs out.
        return waitUntil([&] { return !m_dialog.isBusy(); });
    }
    bool echoSocketMissing() const {
        // The dialog shows GeneralFailure's status text when the machine offers no echo socket.
        return m_dialog.Text4[0]->text() == PingStatusText(IpStatus::GeneralFailure);
    }

    ScriptedPrompts m_prompts;
    frmPing m_dialog{m_prompts};
};

TEST_F(frmPingTest, ShowsItsCaptionsAndStartsFresh) {
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Ping IP Address"));
    const std::pair<QLabel*, const char*> labels[] = {
        {m_dialog.Label1[0], "IP Address:"},      {m_dialog.Label2, "Echo Data:"},
        {m_dialog.Label1[1], "Return Status:"},   {m_dialog.Label1[2], "Address (dec):"},
        {m_dialog.Label1[3], "Round Trip Time:"}, {m_dialog.Label1[4], "Data Packet Size:"},
        {m_dialog.Label1[5], "Data Returned:"},
    };
    for (const auto& [label, text] : labels)
        EXPECT_EQ(label->text(), QString::fromLatin1(text));
    EXPECT_EQ(m_dialog.Frame1->title(), QStringLiteral("Ping Results:"));
    EXPECT_EQ(m_dialog.Command1->text(), QStringLiteral("&Ping"));
    EXPECT_EQ(m_dialog.Command3->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(m_dialog.Text1->toolTip(),
              QStringLiteral("Enter the IP Address of the computer that you want to ping."));
    EXPECT_EQ(m_dialog.Text2->toolTip(),
              QStringLiteral("Enter the data string that you want to ping the computer with."));
    // The echo data field starts with the text the loopback test in the ping helper tests also
    // uses.
    EXPECT_EQ(m_dialog.Text2->text(), QStringLiteral("Testing 123"));
    EXPECT_TRUE(m_dialog.Text4[0]->isReadOnly());
}

TEST_F(frmPingTest, AsksForAnAddressFirst) {
    // The host field is empty, so the dialog asks for an address and starts no ping.
    m_dialog.Command1->click();
    ASSERT_EQ(m_prompts.questions().size(), 1u);
    EXPECT_EQ(m_prompts.questions().front().text,
              QStringLiteral("Please enter an IP Address or host name for the computer or device "
                             "that you want to ping."));
    EXPECT_EQ(m_prompts.questions().front().caption,
              QStringLiteral("Ping Error - Missing or invalid IP Address"));
    EXPECT_FALSE(m_dialog.isBusy());
}

TEST_F(frmPingTest, PingsInTheBackgroundAndShowsTheReply) {
    // The earlier result must be cleared as soon as the ping starts.
    m_dialog.Text4[0]->setText(QStringLiteral("earlier"));
    m_dialog.Text1->setText(QStringLiteral("localhost"));
    m_dialog.Command1->click();
    // The click returns at once; the answer follows.
    EXPECT_TRUE(m_dialog.isBusy());
    EXPECT_TRUE(m_dialog.Text4[0]->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !m_dialog.isBusy(); }));
    if (echoSocketMissing()) GTEST_SKIP() << "no echo socket on this machine";
    EXPECT_EQ(m_dialog.Text4[0]->text(), QStringLiteral("0   [IP Success]"));
    // The address bytes 127, 0, 0, 1 read as a little-endian 32-bit number give 0x0100007F, which
    // is 16777343.
    EXPECT_EQ(m_dialog.Text4[1]->text(), QStringLiteral("16777343")); // 127.0.0.1
    const QString roundTrip = m_dialog.Text4[2]->text();
    EXPECT_TRUE(roundTrip.endsWith(QStringLiteral(" ms"))) << roundTrip.toStdString();
    // chopped(3) removes the " ms" suffix, leaving the number.
    EXPECT_LT(roundTrip.chopped(3).toInt(), 1000);
    EXPECT_EQ(m_dialog.Text4[3]->text(), QStringLiteral("11 bytes"));
    EXPECT_EQ(m_dialog.Text4[4]->text(), QStringLiteral("Testing 123"));

    // No echo data: nothing returned to show.
    ASSERT_TRUE(ping(QStringLiteral("127.0.0.1"), QString()));
    EXPECT_EQ(m_dialog.Text4[0]->text(), QStringLiteral("0   [IP Success]"));
    EXPECT_EQ(m_dialog.Text4[3]->text(), QStringLiteral("0 bytes"));
    // With no data sent, the returned-data field is empty.
    EXPECT_TRUE(m_dialog.Text4[4]->text().isEmpty());
    EXPECT_TRUE(m_prompts.questions().empty());
}

TEST_F(frmPingTest, RequestsThatCannotBeMadeShowTheirStatus) {
    ASSERT_TRUE(ping(QStringLiteral("255.255.255.255"), QStringLiteral("x")));
    EXPECT_EQ(m_dialog.Text4[0]->text(), QStringLiteral("-1   [Bad IP Format]"));
    // A refused request still fills the address and size fields, with zeros.
    EXPECT_EQ(m_dialog.Text4[1]->text(), QStringLiteral("0"));
    EXPECT_EQ(m_dialog.Text4[3]->text(), QStringLiteral("0 bytes"));
    ASSERT_TRUE(ping(QStringLiteral("127.0.0.1"), QString(MaxEchoDataBytes + 1, u'x')));
    if (echoSocketMissing()) GTEST_SKIP() << "no echo socket on this machine";
    // This status is only reached when a socket exists, which is why the missing-socket check
    // comes first.
    EXPECT_EQ(m_dialog.Text4[0]->text(), QStringLiteral("11001   [IP Buffer too_small]"));
}

TEST(frmPingAddress, ReadsTheAddressBytesLittleEndian) {
    EchoReply reply;
    for (const auto& [dotted, number] : {std::pair{"10.0.0.1", "16777226"},
                                         {"127.0.0.1", "16777343"},
                                         {"192.168.1.200", "-939415360"}}) {
        ASSERT_EQ(::inet_pton(AF_INET, dotted, &reply.Address), 1);
        EXPECT_EQ(frmPing::addressNumber(reply), QString::fromLatin1(number));
    }
}

TEST(frmPingClosing, ClosedWhileAPingRunsDropsTheAnswer) {
    ScriptedPrompts prompts;
    auto dialog = std::make_unique<frmPing>(prompts);
    dialog->Text1->setText(QStringLiteral("127.0.0.1"));
    dialog->Command1->click();
    // The dialog is destroyed while its background ping is still running.
    dialog.reset();
    // The answer arrives for a dialog that is gone.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    QCoreApplication::processEvents();
    // No prompt appears, so the answer for the destroyed dialog was dropped.
    EXPECT_TRUE(prompts.questions().empty());
}

TEST(frmResolveTest, ResolvesNamesAndKeepsTheLastAnswerOnFailure) {
    ScriptedPrompts prompts;
    frmResolve dialog(prompts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Resolve IP Address from Host Name:"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Host Name:"));
    EXPECT_EQ(dialog.Label2->text(), QStringLiteral("IP Address:"));
    EXPECT_EQ(dialog.Command1->text(), QStringLiteral("Resolve IP Address"));
    EXPECT_EQ(dialog.Command3->text(), QStringLiteral("Help..."));
    EXPECT_FALSE(dialog.Command3->isEnabled());
    EXPECT_EQ(dialog.Command4->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.txtHostName->toolTip(),
              QStringLiteral("Enter the Workstation Name or the URL for the computer that you "
                             "want to find the IP Address of"));

    // Each resolve must make the dialog busy at once and finish within 8 seconds.
    const auto resolve = [&](const char* name) {
        dialog.txtHostName->setText(QString::fromLatin1(name));
        dialog.Command1->click();
        EXPECT_TRUE(dialog.isBusy());
        return waitUntil([&] { return !dialog.isBusy(); }, 8000);
    };
    ASSERT_TRUE(resolve("10.20.30.40"));
    EXPECT_EQ(dialog.txtIPAddress->text(), QStringLiteral("10.20.30.40"));
    ASSERT_TRUE(resolve("localhost"));
    EXPECT_EQ(dialog.txtIPAddress->text(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(prompts.questions().empty());

    // An empty name resolves to nothing; the earlier address stays.
    ASSERT_TRUE(resolve(""));
    ASSERT_EQ(prompts.questions().size(), 1u);
    EXPECT_EQ(prompts.questions().front().text,
              QStringLiteral("Cannot resolve the IP Address for host name: "));
    EXPECT_EQ(dialog.txtIPAddress->text(), QStringLiteral("127.0.0.1"));
}

} // namespace
