// The bench's serial pane while its port vanishes mid-transfer, again and again: an unplugged
// adapter must leave no thread spinning, no descriptor or thread behind, and the next port must
// open and work.

#include "bench/serial/Qxcommdevice.h"
#include "tests/bench/serial/PtyPair.h"
#include "tests/bench/shell/FormNetFixture.h"
#include "tests/soak/ProcessMeter.h"
#include "tests/support/TestWait.h"

#include <QComboBox>
#include <QToolButton>

#include <vector>

namespace {

constexpr int Rounds = 50;

class SerialUnplugSoak : public FormNetTest {
protected:
    // One round: open COM2 on a new pseudo-terminal, get bytes flowing both ways, then the far
    // end goes away with the pane's output queue still full.
    void openTransferAndUnplug(int round) {
        PtyPair pty;
        ASSERT_TRUE(pty.isValid());
        ASSERT_TRUE(pty.linkAs(portFolder, 2));
        form->cmBtn_NetConnect_L->click();
        ASSERT_TRUE(form->QxCommDevice1->Active()) << "round " << round;

        const std::vector<std::uint8_t> out(64 * 1024, 0x55);
        EXPECT_GT(form->QxCommDevice1->Write(out.data(), std::int32_t(out.size())), 0);
        const std::int32_t received = form->SerialRecvCount;
        ASSERT_TRUE(pty.send(QByteArray(2048, 'a')));
        ASSERT_TRUE(waitUntil([&] { return form->SerialRecvCount != received; }))
            << "round " << round;
        EXPECT_FALSE(pty.receive(1024, 2000).isEmpty()) << "round " << round;

        pty.closeMaster();
        ASSERT_TRUE(waitUntil([&] { return !form->QxCommDevice1->Active(); })) << "round " << round;
        EXPECT_EQ(form->cmBtn_NetConnect_L->text(), QString::fromUtf8("打开"));
        EXPECT_TRUE(form->cbSerial->isEnabled());
    }
};

} // namespace

TEST_F(SerialUnplugSoak, APortVanishingMidTransferFiftyTimesLeavesNothingBehind) {
    form->cbSerial->setCurrentIndex(1);
    // The first round settles what is made once (fonts, buffers), so it is not counted.
    openTransferAndUnplug(-1);
    pumpEvents(200);
    const ProcessSample before = ProcessSample::now();
    for (int round = 0; round < Rounds && !HasFatalFailure(); ++round)
        openTransferAndUnplug(round);
    pumpEvents(200);
    const ProcessSample after = ProcessSample::now();
    recordFigure("unplug_rounds", QString::number(Rounds));
    recordFigure("unplug_process", ProcessSample::change(before, after));
    EXPECT_EQ(after.descriptors, before.descriptors);
    EXPECT_EQ(after.threads, before.threads);

    // A closed port costs nothing: a second of the idle window uses a small part of a second.
    const ProcessSample idleStart = ProcessSample::now();
    pumpEvents(1000);
    const ProcessSample idleEnd = ProcessSample::now();
    recordFigure("unplug_idle_after", ProcessSample::change(idleStart, idleEnd));
    EXPECT_LT(idleEnd.cpuSeconds - idleStart.cpuSeconds, 0.2);
    // The rounds themselves: no thread spun while the transfers ran and the ports went away.
    EXPECT_LT(after.cpuSeconds - before.cpuSeconds, 0.5 * (after.wallSeconds - before.wallSeconds));
}
