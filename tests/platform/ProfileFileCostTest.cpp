// Saving grows with what is saved, not with its square: a batch of writes is counted in heap
// allocations, which measure work without a clock. A save that copied or re-indexed the whole
// file on every key (as 256 redirector sessions once took seconds to save) allocates in
// proportion to the square of the keys.
#include "platform/ProfileFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

class ProfileFileCostTest : public TempDirTest {
protected:
    // Allocations made while `sections` sections of ten keys are saved in one batch, into a
    // new file or (`again`) over the file the same save made before.
    long allocationsToSave(int sections, bool again) {
        const QString file = path(QStringLiteral("cost%1.cfg").arg(sections));
        if (again) save(file, sections, QStringLiteral("old"));
        const long before = allocations.load();
        save(file, sections, QStringLiteral("new"));
        return allocations.load() - before;
    }

private:
    static void save(const QString& file, int sections, const QString& value) {
        ProfileFile profile(file);
        profile.beginBatch();
        for (int section = 1; section <= sections; ++section)
            for (int key = 0; key < 10; ++key)
                ASSERT_TRUE(profile.writeString(QStringLiteral("Session%1").arg(section),
                                                QStringLiteral("Key%1").arg(key), value));
        ASSERT_TRUE(profile.commitBatch());
    }
};

TEST_F(ProfileFileCostTest, BatchCostGrowsInProportionToTheKeys) {
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "over an existing file" : "into a new file");
        const long small = allocationsToSave(64, again);
        const long large = allocationsToSave(256, again);
        ASSERT_GT(small, 0);
        // Four times the keys: about four times the allocations, sixteen if quadratic.
        EXPECT_LT(double(large) / double(small), 6.0) << small << " then " << large;
    }
}

} // namespace
