/*
 * Exercises a fixed-capacity ring of bytes. allocate sets the capacity, and add copies only what
 * fits and returns how much it took. read returns the oldest bytes and writes the number taken
 * back into its count argument, and Count tracks what is held. A negative count reads everything,
 * and a count above what is held is cut down to it.
 */
#include "redirector/session/ByteBuffer.h"

#include <gtest/gtest.h>

namespace {

// Bytes rise by one from first, so a lost or reordered byte shows in any comparison.
QByteArray run(char first, int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(first + i);
    return bytes;
}

TEST(ByteBufferTest, AddTakesWhatFitsAndLosesTheRest) {
    ByteBuffer buffer;
    buffer.allocate(1024);
    EXPECT_EQ(buffer.add(run(0, 1000).constData(), 1000), 1000);
    const QByteArray more = run(100, 100);
    // 1000 held plus 24 reaches the 1024 allocated, so only 24 of these 100 fit.
    EXPECT_EQ(buffer.add(more.constData(), 100), 24);
    EXPECT_EQ(buffer.Count, 1024);
    EXPECT_EQ(buffer.add(more.constData(), 100), 0);
    std::int32_t all = -1;
    EXPECT_EQ(buffer.read(all).right(24), more.left(24)); // the first 24, the last 76 lost
}

TEST(ByteBufferTest, ReadTakesTheOldestBytesAndKeepsTheRestInOrder) {
    const QByteArray held = run(0, 300);
    const struct {
        std::int32_t asked, taken;
    } cases[] = {{-1, 300}, {500, 300}, {100, 100}, {0, 0}};
    for (const auto& c : cases) {
        ByteBuffer buffer;
        buffer.allocate(1024);
        buffer.add(held.constData(), 300);
        std::int32_t count = c.asked;
        EXPECT_EQ(buffer.read(count), held.left(c.taken)) << c.asked;
        EXPECT_EQ(count, c.taken);
        EXPECT_EQ(buffer.Count, 300 - c.taken);
        std::int32_t rest = -1;
        EXPECT_EQ(buffer.read(rest), held.mid(c.taken));
    }
    ByteBuffer empty;
    empty.allocate(16);
    std::int32_t count = 5;
    EXPECT_TRUE(empty.read(count).isEmpty());
    EXPECT_EQ(count, 0);
}

TEST(ByteBufferTest, BytesStayInOrderAcrossTheEndOfTheStorage) {
    ByteBuffer buffer;
    buffer.allocate(10);
    QByteArray expected;
    QByteArray got;
    char next = 0;
    // Uneven adds and reads walk the ring round several times.
    for (int round = 0; round < 20; ++round) {
        const QByteArray bytes = run(next, 7);
        const std::int32_t taken = buffer.add(bytes.constData(), 7);
        expected += bytes.left(taken);
        next = static_cast<char>(next + taken);
        // Reads of 3 to 7 bytes against adds of 7 into a ring of 10, so some adds are cut short
        // and both positions pass the end of storage at different times.
        std::int32_t count = 3 + round % 5;
        got += buffer.read(count);
    }
    std::int32_t all = -1;
    got += buffer.read(all);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(buffer.Count, 0);
}

} // namespace
