/*
 * Tests SocketControl and SocketArray over loopback against Endpoint far ends. A control reports
 * its state through `state()`, which moves among connecting, connected, peer closing, error,
 * listening, open and closed. It raises Connect, DataArrival, Close, Error and SendProgress, whose
 * first argument is the index given at construction or the element's index in an array. Calls that
 * cannot proceed fail at once and leave a Winsock-style errorNumber and description. A refused or
 * reset connection arrives later as Error instead. A SocketArray listener offers each incoming
 * request through ConnectionRequest, and a newly loaded element takes it with `accept()`; a
 * request nobody takes is closed. Further tests cover UDP reply addressing, large sends surviving
 * close, reading in pieces, keep-alive and send progress.
 */
#include "redirector/controls/SocketControl.h"
#include "redirector/controls/SocketArray.h"
#include "tests/redirector/support/FarEnds.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

#include <sys/socket.h>

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

// A TCP client of `socket` connected to `listener`, with the accepted far end returned.
Endpoint connectClient(SocketControl& socket, Endpoint& listener) {
    socket.setRemoteHost(Loopback);
    socket.setRemotePort(listener.localPort());
    EXPECT_TRUE(socket.connectToHost()) << socket.errorDescription().toStdString();
    EXPECT_TRUE(waitUntil([&] { return socket.state() == SocketControl::StateConnected; }));
    return listener.acceptConnection();
}

TEST(SocketControlTest, TcpClientConnectsExchangesDataAndSeesThePeerClose) {
    Endpoint listener = Endpoint::tcpListener();
    // 4 is the index each signal from this control carries first.
    SocketControl socket(4);
    QSignalSpy connects(&socket, &SocketControl::Connect);
    QSignalSpy arrivals(&socket, &SocketControl::DataArrival);
    QSignalSpy closes(&socket, &SocketControl::Close);
    QSignalSpy errors(&socket, &SocketControl::Error);
    socket.setRemoteHost(Loopback);
    socket.setRemotePort(listener.localPort());
    ASSERT_TRUE(socket.connectToHost());
    // `connectToHost()` returns at once; the connection is still under way.
    EXPECT_EQ(socket.state(), SocketControl::StateConnecting);
    ASSERT_TRUE(waitUntil([&] { return !connects.isEmpty(); }));
    EXPECT_EQ(connects.front().at(0).toInt(), 4);
    EXPECT_EQ(socket.state(), SocketControl::StateConnected);
    EXPECT_EQ(socket.remoteHostIP(), Loopback);
    EXPECT_GT(socket.localPort(), 0);
    Endpoint peer = listener.acceptConnection();

    ASSERT_TRUE(socket.sendData("to the peer"));
    // 11 is the length of "to the peer".
    EXPECT_EQ(peer.receive(11), QByteArray("to the peer"));
    ASSERT_TRUE(peer.send("to the session"));
    QByteArray received;
    ASSERT_TRUE(waitUntil([&] {
        received += socket.getData();
        // 14 is the length of "to the session".
        return received.size() >= 14;
    }));
    EXPECT_EQ(received, QByteArray("to the session"));
    ASSERT_FALSE(arrivals.isEmpty());
    EXPECT_EQ(arrivals.front().at(0).toInt(), 4);
    // The second argument is the number of bytes that arrived.
    EXPECT_GT(arrivals.front().at(1).toInt(), 0);

    peer.close();
    ASSERT_TRUE(waitUntil([&] { return !closes.isEmpty(); }));
    EXPECT_EQ(closes.front().at(0).toInt(), 4);
    // After the peer closes, Close is raised and the state stays PeerClosing until the caller
    // closes too.
    EXPECT_EQ(socket.state(), SocketControl::StatePeerClosing);
    socket.close();
    EXPECT_EQ(socket.state(), SocketControl::StateClosed);
    pumpEvents(50);
    // Exactly one Close: the caller's own close adds none.
    EXPECT_EQ(closes.size(), 1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST(SocketControlTest, CloseFromTheCallerRaisesNoCloseEvent) {
    Endpoint listener = Endpoint::tcpListener();
    SocketControl socket;
    QSignalSpy closes(&socket, &SocketControl::Close);
    Endpoint peer = connectClient(socket, listener);
    socket.close();
    // `waitForEnd()` succeeds when the peer sees the connection end.
    EXPECT_TRUE(peer.waitForEnd());
    pumpEvents(50);
    EXPECT_TRUE(closes.isEmpty());
    EXPECT_EQ(socket.state(), SocketControl::StateClosed);
}

TEST(SocketControlTest, FailedConnectionsArriveAsErrorEvents) {
    SocketControl socket(2);
    QSignalSpy errors(&socket, &SocketControl::Error);
    QSignalSpy closes(&socket, &SocketControl::Close);
    socket.setRemoteHost(Loopback);
    socket.setRemotePort(closedTcpPort());
    ASSERT_TRUE(socket.connectToHost()); // under way; the refusal comes as an event
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors.front().at(0).toInt(), 2);
    // The refusal comes with number 10061 and the description checked below, and the control ends
    // in StateError.
    EXPECT_EQ(errors.front().at(1).value<qint16>(), 10061);
    EXPECT_EQ(errors.front().at(2).toString(),
              QStringLiteral("The connection was refused by the remote host"));
    EXPECT_EQ(socket.state(), SocketControl::StateError);
    EXPECT_TRUE(closes.isEmpty());

    // A reset by the peer ends the connection the same way.
    Endpoint listener = Endpoint::tcpListener();
    // Closing from the error state makes the same control usable for a new connection.
    socket.close();
    Endpoint peer = connectClient(socket, listener);
    // A linger of zero time makes close abort the connection with a reset instead of an orderly
    // shutdown.
    const linger abortive{1, 0};
    ::setsockopt(peer.fd(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    peer.close();
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 2; }));
    // The reset is reported as Error 10054, again with no Close.
    EXPECT_EQ(errors.back().at(1).value<qint16>(), 10054);
    EXPECT_EQ(socket.state(), SocketControl::StateError);
    EXPECT_TRUE(closes.isEmpty());
}

TEST(SocketControlTest, RefusesCallsAtOnceWithWinsockNumbers) {
    Endpoint busy = Endpoint::tcpListener();
    Endpoint listener = Endpoint::tcpListener();
    SocketControl connected;
    Endpoint peer = connectClient(connected, listener);
    SocketControl udp;
    ASSERT_TRUE(udp.setProtocol(SocketControl::Udp));
    SocketControl fresh;

    // Each case names the call, the control whose error fields it sets, and the expected number
    // and description.
    const struct {
        const char* what;
        std::function<bool()> call;
        SocketControl& socket;
        int number;
        const char* description;
    } cases[] = {
        {"connect without a host", [&] { return fresh.connectToHost(); }, fresh, 10039,
         "A destination address is required"},
        {"connect while connected", [&] { return connected.connectToHost(); }, connected, 10056,
         "The socket is already connected"},
        {"send before connecting", [&] { return fresh.sendData("x"); }, fresh, 10057,
         "The socket is not connected"},
        {"listen on UDP", [&] { return udp.listen(); }, udp, 10045,
         "Operation not supported on this socket"},
        {"UDP send without a destination", [&] { return udp.sendData("x"); }, udp, 10039,
         "A destination address is required"},
        {"bind a listening port",
         [&] { return fresh.bind(busy.localPort(), Loopback) && fresh.listen(); }, fresh, 10048,
         "Address in use"},
        {"bind beyond 65535", [&] { return fresh.bind(65536); }, fresh, 10022, "Invalid argument"},
        {"protocol while open", [&] { return connected.setProtocol(SocketControl::Udp); },
         connected, 10022, "Invalid argument"},
        {"accept an unknown request", [&] { return fresh.accept(busy.fd()); }, fresh, 10022,
         "Invalid argument"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(c.socket.errorNumber(), c.number) << c.what;
        EXPECT_EQ(c.socket.errorDescription(), QString::fromLatin1(c.description)) << c.what;
    }
    fresh.setRemoteHost(Loopback);
    // A port of 65536 passes `setRemotePort()` but makes `connectToHost()` fail with 10022.
    fresh.setRemotePort(65536);
    EXPECT_FALSE(fresh.connectToHost());
    EXPECT_EQ(fresh.errorNumber(), 10022);
}

TEST(SocketControlTest, ListenerOffersConnectionsThatLoadedElementsTakeOver) {
    SocketArray sockets;
    // Port 0 lets the system pick one, read back through `localPort()`.
    ASSERT_TRUE(sockets[0].bind(0, Loopback));
    ASSERT_TRUE(sockets[0].listen());
    EXPECT_EQ(sockets[0].state(), SocketControl::StateListening);
    const auto port = static_cast<std::uint16_t>(sockets[0].localPort());
    ASSERT_GT(port, 0);

    // The first two requests are taken by new elements, the third is left alone.
    QList<int> offeredBy;
    // Index 0 is the listener. `load()` adds a new element (count 1, then 2, then 3) that takes
    // the request on the listener's port; the third offer is only recorded.
    QObject::connect(&sockets, &SocketArray::ConnectionRequest, [&](int index, int request) {
        offeredBy << index;
        if (offeredBy.size() <= 2) {
            SocketControl& element = sockets.load();
            element.setLocalPort(sockets[0].localPort());
            EXPECT_TRUE(element.accept(request));
        }
    });
    QSignalSpy arrivals(&sockets, &SocketArray::DataArrival);
    Endpoint first = Endpoint::tcpConnect(port);
    // The first connection is taken over by element 1.
    ASSERT_TRUE(waitUntil([&] { return sockets.count() == 2; }));
    Endpoint second = Endpoint::tcpConnect(port);
    ASSERT_TRUE(waitUntil([&] { return sockets.count() == 3; }));
    for (int i : {1, 2}) {
        EXPECT_EQ(sockets[i].state(), SocketControl::StateConnected);
        EXPECT_EQ(sockets[i].remoteHostIP(), Loopback);
        EXPECT_EQ(sockets[i].localPort(), port);
    }
    ASSERT_TRUE(second.send("from the second"));
    ASSERT_TRUE(waitUntil([&] { return !arrivals.isEmpty(); }));
    // DataArrival carries element 2's index, since the second connection went to it.
    EXPECT_EQ(arrivals.front().at(0).toInt(), 2); // raised with the element's index
    ASSERT_TRUE(sockets[1].sendData("to the first"));
    EXPECT_EQ(first.receive(12), QByteArray("to the first"));

    Endpoint third = Endpoint::tcpConnect(port);
    ASSERT_TRUE(waitUntil([&] { return offeredBy.size() == 3; }));
    // All three offers come from element 0.
    EXPECT_EQ(offeredBy, (QList<int>{0, 0, 0}));
    EXPECT_TRUE(third.waitForEnd()); // not taken over: closed again
    EXPECT_EQ(sockets.count(), 3);
}

TEST(SocketControlTest, SendsNeverCutWhatTheyAreGivenAlsoAcrossClose) {
    Endpoint listener = Endpoint::tcpListener();
    SocketControl socket;
    Endpoint peer = connectClient(socket, listener);
    // 8 MiB is far beyond what one send hands to the system.
    const QByteArray data = patternBytes(8 * 1024 * 1024);
    ASSERT_TRUE(socket.sendData(data)); // far more than the socket takes at once
    // Closing right after sending must still deliver everything and then end the connection.
    socket.close();
    const QByteArray arrived = peer.receive(data.size(), 20000);
    EXPECT_EQ(arrived.size(), data.size());
    EXPECT_TRUE(arrived == data);
    EXPECT_TRUE(peer.waitForEnd());
}

TEST(SocketControlTest, UdpAnswersWhoeverSpokeLast) {
    SocketControl server;
    ASSERT_TRUE(server.setProtocol(SocketControl::Udp));
    ASSERT_TRUE(server.bind(0, Loopback));
    EXPECT_EQ(server.state(), SocketControl::StateOpen);
    const auto port = static_cast<std::uint16_t>(server.localPort());
    QSignalSpy arrivals(&server, &SocketControl::DataArrival);
    Endpoint a = Endpoint::udpSocket();
    Endpoint b = Endpoint::udpSocket();

    // The speakers are a, b, then a again. Each reply must go to the latest speaker, as
    // `remotePort()` shows.
    for (Endpoint* speaker : {&a, &b, &a}) {
        const QByteArray word = QByteArray::number(speaker->localPort());
        const qsizetype before = arrivals.size();
        ASSERT_TRUE(speaker->sendTo(word, port));
        ASSERT_TRUE(waitUntil([&] { return arrivals.size() > before; }));
        // DataArrival's second argument is the datagram's size.
        EXPECT_EQ(arrivals.back().at(1).toInt(), word.size());
        EXPECT_EQ(server.getData(), word);
        EXPECT_EQ(server.remoteHostIP(), Loopback);
        EXPECT_EQ(server.remotePort(), speaker->localPort());
        ASSERT_TRUE(server.sendData("reply to " + word));
        std::uint16_t from = 0;
        EXPECT_EQ(speaker->receiveDatagram(&from), "reply to " + word);
        EXPECT_EQ(from, port);
    }
    // No reply went to a speaker that did not send last.
    EXPECT_TRUE(a.receiveFor(50).isEmpty());
    EXPECT_TRUE(b.receiveFor(50).isEmpty());

    // Datagrams stay apart: each getData takes one.
    ASSERT_TRUE(a.sendTo("one", port));
    ASSERT_TRUE(a.sendTo("two", port));
    // `bytesReceived()` counts both datagrams (3 + 3) while each `getData()` returns a single one.
    ASSERT_TRUE(waitUntil([&] { return server.bytesReceived() == 6; }));
    EXPECT_EQ(server.getData(), QByteArray("one"));
    EXPECT_EQ(server.getData(), QByteArray("two"));
}

TEST(SocketControlTest, UdpClientSendsFromItsBoundPort) {
    Endpoint peer = Endpoint::udpSocket();
    SocketControl client;
    ASSERT_TRUE(client.setProtocol(SocketControl::Udp));
    client.setRemoteHost(Loopback);
    client.setRemotePort(peer.localPort());
    ASSERT_TRUE(client.sendData("unbound")); // binds a port of the system's on the way
    EXPECT_EQ(client.state(), SocketControl::StateOpen);
    std::uint16_t from = 0;
    EXPECT_EQ(peer.receiveDatagram(&from), QByteArray("unbound"));
    // The datagram's source port is the port the control bound implicitly.
    EXPECT_EQ(from, client.localPort());
    client.close();
    EXPECT_EQ(client.state(), SocketControl::StateClosed);
}

} // namespace

namespace {

// A taker with little room takes the stream in pieces, in order, and the socket holds the
// rest.
TEST(SocketControlTest, TakesTheStreamInPieces) {
    Endpoint listener = Endpoint::tcpListener();
    SocketControl socket;
    Endpoint peer = connectClient(socket, listener);

    const QByteArray stream = patternBytes(3 * 1024 * 1024);
    QByteArray taken;
    qsizetype sent = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Nonblocking sends of up to 256 KiB; when the socket is full n is -1 and `sent` stays
            // put.
            const ssize_t n =
                ::send(peer.fd(), stream.constData() + sent,
                       std::min<qsizetype>(256 * 1024, stream.size() - sent), MSG_DONTWAIT);
            if (n > 0) sent += n;
            // With 1000 as its argument `getData()` takes the stream in small pieces, so 3 MiB
            // need thousands of calls.
            taken += socket.getData(1000);
            return taken.size() == stream.size();
        },
        30000))
        << taken.size();
    EXPECT_TRUE(taken == stream);
}

// The kernel's table of TCP sockets shows which timer runs on each: 2 is keep-alive.
TEST(SocketControlTest, ConnectedSocketsProbeIdlePeers) {
    Endpoint listener = Endpoint::tcpListener();
    SocketControl socket;
    Endpoint peer = connectClient(socket, listener);
    QFile table(QStringLiteral("/proc/net/tcp"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    // /proc/net/tcp shows the local port as four upper-case hex digits after a colon. Port 40000
    // gives ":9C40 ".
    const QString local =
        QStringLiteral(":%1 ").arg(socket.localPort(), 4, 16, QChar(u'0')).toUpper();
    QString timer;
    for (const QString& line : QString::fromLatin1(table.readAll()).split(u'\n')) {
        const QStringList fields = line.simplified().split(u' ');
        // fields[1] is the local address and fields[5] the timer column. The added space makes
        // `endsWith()` match the whole port, and the peer's row is skipped because its local port
        // differs.
        if (fields.size() > 5 && (fields[1] + u' ').endsWith(local)) timer = fields[5];
    }
    EXPECT_TRUE(timer.startsWith(QStringLiteral("02:"))) << timer.toStdString();
}

TEST(SocketControlTest, SendProgressReportsWaitingOutputGoing) {
    Endpoint listener = Endpoint::tcpListener();
    SocketControl socket;
    Endpoint peer = connectClient(socket, listener);

    // 32 MiB so that some output must still wait after `sendData()` returns.
    const QByteArray bulk = patternBytes(32 * 1024 * 1024); // more than the system buffers
    QSignalSpy progress(&socket, &SocketControl::SendProgress);
    ASSERT_TRUE(socket.sendData(bulk));
    EXPECT_GT(socket.pendingOutput(), 0);
    EXPECT_TRUE(peer.receive(bulk.size(), 30000) == bulk);
    ASSERT_TRUE(waitUntil([&] { return socket.pendingOutput() == 0; }));
    ASSERT_FALSE(progress.isEmpty());
    // The last SendProgress carries 0 as its second argument, as `pendingOutput()` is 0 by then.
    EXPECT_EQ(progress.back().at(1).toInt(), 0);
}

} // namespace
