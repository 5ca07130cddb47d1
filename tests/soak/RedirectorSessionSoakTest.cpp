// A redirector session under long use: a thousand clients coming and going, a hundred MiB
// through it while its ends stall, and its serial device unplugged again and again. Nothing may
// be left behind (descriptors, memory), no byte lost, and no thread may spin.
#include "tests/redirector/session/DataPathTest.h"
#include "tests/soak/ProcessMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

QString clientsStatus(int count) {
    return QStringLiteral("TCP/IP Status: (%1)Connected").arg(count);
}

// Reads whatever the descriptor holds now, up to a chunk.
void takeSome(int fd, QByteArray& into) {
    char buffer[64 * 1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) into.append(buffer, n);
}

void pushSome(int fd, const QByteArray& data, qsizetype& sent) {
    const std::size_t want = std::min<qsizetype>(64 * 1024, data.size() - sent);
    const ssize_t n = want == 0 ? 0 : ::write(fd, data.constData() + sent, want);
    if (n > 0) sent += n;
}

TEST_F(DataPathTest, AThousandClientsComeAndGoSomeMidTransfer) {
    constexpr int Batches = 10;
    constexpr int BatchSize = 100;
    frmDocument& w = *m_window;
    const std::uint16_t port = activateServer();
    const QByteArray fromDevice(4096, 'd');
    QByteArray drained;
    // The first batch settles what is made once (slots, buffers), so it is not counted.
    const auto runBatch = [&](int batch) {
        std::vector<Endpoint> peers;
        for (int i = 0; i < BatchSize; ++i)
            peers.push_back(Endpoint::tcpConnect(port));
        ASSERT_TRUE(waitUntil([&] { return w.ConnectedClients == BatchSize; })) << batch;
        EXPECT_EQ(tcpStatus(), clientsStatus(BatchSize)) << batch;
        // Bytes both ways: every fifth client sends, then every third leaves with what the
        // device sent unread.
        const qsizetype drainedBefore = drained.size();
        for (int i = 0; i < BatchSize; i += 5)
            ASSERT_TRUE(peers[std::size_t(i)].send(QByteArray(1024, 'c')));
        ASSERT_TRUE(waitUntil([&] {
            takeSome(m_device.master.fd(), drained);
            return drained.size() == drainedBefore + BatchSize / 5 * 1024;
        })) << batch;
        ASSERT_TRUE(m_device.master.send(fromDevice));
        for (int i = 0; i < BatchSize; i += 3)
            peers[std::size_t(i)].close();
        for (int i = 1; i < BatchSize; i += 3)
            EXPECT_EQ(peers[std::size_t(i)].receive(fromDevice.size()).size(), fromDevice.size())
                << batch << '/' << i;
        peers.clear();
        ASSERT_TRUE(waitUntil([&] {
            takeSome(m_device.master.fd(), drained);
            return w.ConnectedClients == 0;
        })) << batch;
        EXPECT_EQ(tcpStatus(), listeningStatus()) << batch;
    };
    runBatch(-1);
    pumpEvents(200);
    const ProcessSample before = ProcessSample::now();
    for (int batch = 0; batch < Batches && !HasFatalFailure(); ++batch)
        runBatch(batch);
    pumpEvents(200);
    takeSome(m_device.master.fd(), drained);
    const ProcessSample after = ProcessSample::now();
    recordFigure("connects_handled", QString::number(Batches * BatchSize));
    recordFigure("connects_process", ProcessSample::change(before, after));
    EXPECT_EQ(after.descriptors, before.descriptors);
    EXPECT_EQ(after.threads, before.threads);
    EXPECT_LT(after.residentKiB - before.residentKiB, 8 * 1024);
    EXPECT_EQ(w.ConnectedClients, 0);
    EXPECT_EQ(drained.size(), qsizetype(Batches + 1) * BatchSize / 5 * 1024);
}

// 50 MiB each way at once; each far end stops reading a few times, for one to two seconds at
// a time, at random points: every byte arrives, in order, and the session holds no more than
// its buffers while the ends stall. What arrives is compared as it comes, so that the process's
// memory is the session's.
TEST_F(DataPathTest, HundredMiBBothWaysWithStallingReadersArriveIntact) {
    constexpr qsizetype EachWay = 50 * 1024 * 1024;
    constexpr int StallsEachEnd = 2;
    const QByteArray up = patternBytes(int(EachWay));
    QByteArray down = up;
    std::reverse(down.begin(), down.end());
    Endpoint peer = activateClient();

    struct Reader {
        int fd;
        const QByteArray& expected;
        qsizetype received = 0;
        qsizetype firstWrongByte = -1;
        std::vector<qsizetype> stallAt{}; // byte counts at which the reader stalls
        std::vector<int> stallMs{};
        double resumeAt = 0;
    };
    std::mt19937 random(14);
    const auto plan = [&](int fd, const QByteArray& expected) {
        Reader reader{fd, expected};
        for (int i = 0; i < StallsEachEnd; ++i) {
            reader.stallAt.push_back(qsizetype(random() % std::uint32_t(EachWay)));
            reader.stallMs.push_back(1000 + int(random() % 1000));
        }
        std::sort(reader.stallAt.begin(), reader.stallAt.end(), std::greater<>());
        return reader;
    };
    Reader network = plan(peer.fd(), up);
    Reader serial = plan(m_device.master.fd(), down);
    const auto readOrStall = [](Reader& reader) {
        const double now = ProcessSample::now().wallSeconds;
        if (now < reader.resumeAt) return;
        if (!reader.stallAt.empty() && reader.received >= reader.stallAt.back()) {
            reader.stallAt.pop_back();
            reader.resumeAt = now + reader.stallMs.back() / 1000.0;
            reader.stallMs.pop_back();
            return;
        }
        char buffer[64 * 1024];
        const ssize_t n = ::read(reader.fd, buffer, sizeof buffer);
        if (n <= 0) return;
        const QByteArrayView got(buffer, n);
        if (reader.firstWrongByte < 0 &&
            got != QByteArrayView(reader.expected)
                       .sliced(reader.received, std::min<qsizetype>(n, EachWay - reader.received)))
            reader.firstWrongByte = reader.received;
        reader.received += n;
    };

    qsizetype upSent = 0, downSent = 0;
    const ProcessSample before = ProcessSample::now();
    const bool done = waitUntil(
        [&] {
            pushSome(m_device.master.fd(), up, upSent);
            pushSome(peer.fd(), down, downSent);
            readOrStall(network);
            readOrStall(serial);
            return network.received >= EachWay && serial.received >= EachWay;
        },
        120000);
    const ProcessSample after = ProcessSample::now();
    recordFigure("both_ways_mib", QString::number(2 * EachWay / (1024 * 1024)));
    recordFigure("both_ways_process", ProcessSample::change(before, after));
    EXPECT_TRUE(done) << network.received << " up, " << serial.received << " down";
    EXPECT_EQ(network.received, EachWay);
    EXPECT_EQ(serial.received, EachWay);
    EXPECT_EQ(network.firstWrongByte, -1);
    EXPECT_EQ(serial.firstWrongByte, -1);
    EXPECT_TRUE(network.stallAt.empty() && serial.stallAt.empty()) << "every stall happened";
    EXPECT_LT(after.residentKiB - before.residentKiB, 16 * 1024);
}

// The device goes away mid-transfer and a new one comes back as COM3, fifty times. The session
// looks for it every 5000 ms; the test shortens that look as the data path's own test does.
TEST_F(DataPathTest, SerialDeviceVanishingMidTransferFiftyTimesLeavesNoSpinningThread) {
    constexpr int Rounds = 50;
    frmDocument& w = *m_window;
    Endpoint peer = activateClient();
    auto device = std::make_unique<PseudoTerminal>(std::move(m_device));
    const auto round = [&](int number) {
        // Bytes flowing both ways, more queued than either end has read.
        ASSERT_TRUE(device->master.send(QByteArray(2048, 'u')));
        EXPECT_EQ(peer.receive(2048).size(), 2048) << number;
        ASSERT_TRUE(peer.send(QByteArray(32 * 1024, 'v')));
        ASSERT_TRUE(waitUntil([&] { return device->master.receiveFor(20).size() > 0; })) << number;

        device->master.close();
        QFile::remove(linkPath(3));
        ASSERT_TRUE(QFile::link(path(QStringLiteral("unplugged")), linkPath(3)));
        ASSERT_TRUE(waitUntil([&] { return w.reopenTimer()->isActive(); })) << number;
        EXPECT_TRUE(comStatus().startsWith(QStringLiteral("COM Status: Error - "))) << number;
        EXPECT_TRUE(w.isConnected(0)) << number;

        w.reopenTimer()->setInterval(20); // rather than five seconds
        device = std::make_unique<PseudoTerminal>();
        QFile::remove(linkPath(3));
        ASSERT_TRUE(device->linkAs(dir(), 3));
        ASSERT_TRUE(waitUntil([&] { return comStatus() == QStringLiteral("COM Status: Open"); }))
            << number;
        w.reopenTimer()->setInterval(5000);
        // What waited for the device goes out to the new one, then what follows.
        ASSERT_TRUE(peer.send(ToSerial));
        QByteArray got;
        EXPECT_TRUE(waitUntil([&] {
            got += device->master.receiveFor(10);
            return got.endsWith(ToSerial);
        })) << number;
    };
    round(-1);
    pumpEvents(200);
    const ProcessSample before = ProcessSample::now();
    for (int number = 0; number < Rounds && !HasFatalFailure(); ++number)
        round(number);
    pumpEvents(200);
    const ProcessSample after = ProcessSample::now();
    recordFigure("session_unplug_rounds", QString::number(Rounds));
    recordFigure("session_unplug_process", ProcessSample::change(before, after));
    EXPECT_EQ(after.descriptors, before.descriptors);
    EXPECT_EQ(after.threads, before.threads);
    EXPECT_LT(after.cpuSeconds - before.cpuSeconds, 0.5 * (after.wallSeconds - before.wallSeconds));

    // A device gone for good costs nothing while the session looks for it.
    device->master.close();
    ASSERT_TRUE(waitUntil([&] { return w.reopenTimer()->isActive(); }));
    const ProcessSample idleStart = ProcessSample::now();
    pumpEvents(1000);
    const ProcessSample idleEnd = ProcessSample::now();
    recordFigure("session_unplug_idle_after", ProcessSample::change(idleStart, idleEnd));
    EXPECT_LT(idleEnd.cpuSeconds - idleStart.cpuSeconds, 0.2);
}

} // namespace
