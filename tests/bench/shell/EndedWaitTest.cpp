// Send loops that can never finish end: a peer that stopped reading and then left takes the
// bytes waiting for it along, and the loop says so instead of waiting for good.

#include "DataPathSupport.h"

#include "bench/net/cmSocket.h"
#include "bench/ui/BevelButton.h"
#include "bench/ui/TcmIPEdit.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <sys/socket.h>

namespace {

// Stops the pane's loop, and fails the test, should it still run after `ms`.
class LoopGuard {
public:
    LoopGuard(int ms, const bool& sending, std::function<void()> stop) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [&sending, stop] {
            if (!sending) return;
            ADD_FAILURE() << "the send loop did not end by itself";
            stop();
        });
        m_timer.start(ms);
    }

private:
    QTimer m_timer;
};

void shrinkBuffer(int fd, int option) {
    const int bytes = 4096;
    ::setsockopt(fd, SOL_SOCKET, option, &bytes, sizeof bytes);
}

} // namespace

class EndedWaitTest : public DataPathTest {
protected:
    // The network pane listens as a TCP server; a peer connects and is registered.
    PlainSocket listenWithPeer() {
        form->ComboBox_Protocol->setCurrentIndex(1);
        form->cmIPEdit_Local->SetIPstr("127.0.0.1");
        form->Edit_PortNUM->setText("0");
        form->cmBtn_NetConnect->click();
        EXPECT_TRUE(form->MySocket->Active());
        PlainSocket peer;
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        shrinkBuffer(fd, SO_RCVBUF); // before connecting: the window stays small
        peer = PlainSocket(fd);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = loopbackAddress();
        to.sin_port = htons(static_cast<std::uint16_t>(form->MySocket->LocalPort()));
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        EXPECT_TRUE(waitUntil([&] { return form->ComboBox_Connections->count() == 2; }));
        if (const cm_Connection_Node* node = form->MySocket->connections().First)
            shrinkBuffer(node->Socket, SO_SNDBUF);
        return peer;
    }
};

TEST_F(EndedWaitTest, PeerThatStopsReadingAndLeavesEndsTheLoopWithSendFail) {
    const QString dataFile = writeFile("big.bin", patternBytes(8 * 1024 * 1024));
    for (const bool fileSource : {true, false}) {
        SCOPED_TRACE(fileSource ? "file source" : "send box");
        PlainSocket peer = listenWithPeer();
        if (fileSource) {
            prompts.setNextFileName(dataFile);
            form->CheckBox_FileInput->setChecked(true);
        } else {
            form->MemoSend->setPlainText(QString(4000, QLatin1Char('x')));
            form->CheckBox_SendRecycled->setChecked(true);
        }
        form->Edit_SendInterval->setText("0");
        const std::int32_t& count = form->NetSendCount;
        std::int32_t last = -1;
        int still = 0;
        LoopGuard guard(15000, form->NetSending, [&] { form->Btn_SendClick(); });
        WhileSending watch(
            [&] {
                // The peer's window and the socket's buffer are full: bytes wait for the peer.
                still =
                    count == last && form->MySocket->totalPendingSendBytes() > 0 ? still + 1 : 0;
                last = count;
                if (still < 10) return false;
                peer.close(); // unread data: the connection is reset
                return true;
            },
            [&] { form->Btn_SendClick(); });
        form->Btn_SendClick();
        EXPECT_EQ(form->HintLabel->text(), "发送失败!");
        EXPECT_FALSE(form->NetSending);
        EXPECT_EQ(form->Btn_Send->text(), "发送");
        EXPECT_TRUE(form->cmBtn_NetConnect->isEnabled());
        EXPECT_EQ(form->ComboBox_Connections->count(), 1) << "the peer left the list";

        form->CheckBox_FileInput->setChecked(false);
        form->CheckBox_SendRecycled->setChecked(false);
        form->cmBtn_NetConnect->click();
    }
}

TEST_F(EndedWaitTest, StopTellsThatSendingStoppedAndARefusedTargetEndsSending) {
    PlainSocket server = connectClient();
    const QString dataFile = writeFile("data.bin", patternBytes(64 * 1024));
    for (const bool fileSource : {false, true}) {
        SCOPED_TRACE(fileSource ? "file source" : "send box");
        if (fileSource) {
            prompts.setNextFileName(dataFile);
            form->CheckBox_FileInput->setChecked(true);
        } else {
            form->MemoSend->setPlainText("ping");
        }
        form->CheckBox_SendRecycled->setChecked(true);
        form->Edit_SendInterval->setText("20");
        WhileSending watch(
            [&] {
                if (form->NetSendCount < 8) return false;
                form->Btn_SendClick();
                return true;
            },
            [&] { form->Btn_SendClick(); });
        form->Btn_SendClick();
        EXPECT_EQ(form->HintLabel->text(), "已停止发送!");
        form->CheckBox_SendRecycled->setChecked(false);
        form->CheckBox_FileInput->setChecked(false);
        server.readAvailable();
    }

    // A TCP server without peers: the message box explains, and the status no longer says
    // that sending is going on.
    form->cmBtn_NetConnect->click();
    form->ComboBox_Protocol->setCurrentIndex(1);
    form->Edit_PortNUM->setText("0");
    form->cmBtn_NetConnect->click();
    ASSERT_TRUE(form->MySocket->Active());
    form->MemoSend->setPlainText("ping");
    form->Btn_SendClick();
    EXPECT_EQ(prompts.lastQuestion()->text, "当前没有连接对象!");
    EXPECT_NE(form->HintLabel->text(), "正在发送数据...");
    EXPECT_EQ(form->HintLabel->text(), "发送失败!");
}
