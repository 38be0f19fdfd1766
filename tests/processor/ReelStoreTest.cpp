#include "processor/ReelStore.h"

#include "ExactlyEqual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
// An engine's reel pointer, as the store sees it.
struct FakeSlot final : kd::ReelStore::Slot
{
    bool hasReel() const override { return storage != nullptr; }
    void attach (float* s, std::size_t n) override
    {
        storage = s;
        samples = n;
    }
    void detach() override { storage = nullptr; }

    float* storage = nullptr;
    std::size_t samples = 0;
};

constexpr std::size_t reelSamples = 3'000'000;

// Hands out memory full of garbage, as fresh heap memory may be, or none at all.
struct Heap
{
    std::unique_ptr<float[]> operator() (std::size_t samples) const
    {
        ++*calls;
        if (*fail)
            return nullptr;
        std::unique_ptr<float[]> data (new float[samples]);
        std::fill_n (data.get(), samples, 1.0f);
        return data;
    }
    std::shared_ptr<int> calls = std::make_shared<int> (0);
    std::shared_ptr<bool> fail = std::make_shared<bool> (false);
};

class ReelStoreTest : public testing::Test
{
protected:
    ReelStoreTest() : store ([this] { prepared(); }, heap) {}

    void prepared()
    {
        const std::scoped_lock lock (mutex);
        ready = true;
        wake.notify_all();
    }

    // The message thread's turn after the worker said it is done.
    kd::ReelStore::Collected collectWhenPrepared()
    {
        std::unique_lock lock (mutex);
        EXPECT_TRUE (wake.wait_for (lock, std::chrono::seconds (20), [this] { return ready; }));
        ready = false;
        lock.unlock();
        return store.collect (slots, 2);
    }

    // Attaches fresh reels to both slots.
    void attachBoth (std::uint64_t block)
    {
        ASSERT_FALSE (store.request (slots, 2, reelSamples, block, true));
        const auto collected = collectWhenPrepared();
        ASSERT_TRUE (collected.done);
        ASSERT_FALSE (collected.failed);
    }

    Heap heap;
    FakeSlot left, right;
    kd::ReelStore::Slot* slots[2] { &left, &right };
    std::mutex mutex;
    std::condition_variable wake;
    bool ready = false;
    kd::ReelStore store;
};
} // namespace

TEST_F (ReelStoreTest, PreparesZeroedStorageOffTheMessageThreadThenAttaches)
{
    EXPECT_FALSE (store.request (slots, 2, reelSamples, 0, true));
    EXPECT_FALSE (left.hasReel()); // nothing is attached before the message thread collects it
    const auto collected = collectWhenPrepared();
    EXPECT_TRUE (collected.done);
    EXPECT_TRUE (collected.announce);
    EXPECT_FALSE (collected.failed);
    for (auto* slot : { &left, &right })
    {
        ASSERT_TRUE (slot->hasReel());
        EXPECT_EQ (slot->samples, reelSamples);
        EXPECT_TRUE (std::all_of (slot->storage, slot->storage + reelSamples, [] (float x) { return kd::exactlyEqual (x, 0.0); }));
    }
    EXPECT_NE (left.storage, right.storage);
    EXPECT_TRUE (store.request (slots, 2, reelSamples, 0, true)); // both have one: nothing to do
    EXPECT_EQ (*heap.calls, 2);
}

TEST_F (ReelStoreTest, OneActiveEngineGetsOneReel)
{
    EXPECT_FALSE (store.request (slots, 1, reelSamples, 0, false));
    EXPECT_FALSE (collectWhenPrepared().announce);
    EXPECT_TRUE (left.hasReel());
    EXPECT_FALSE (right.hasReel());
}

TEST_F (ReelStoreTest, NoMemoryLeavesTheSlotsWithoutAReel)
{
    *heap.fail = true;
    EXPECT_FALSE (store.request (slots, 2, reelSamples, 0, true));
    const auto collected = collectWhenPrepared();
    EXPECT_TRUE (collected.failed);
    EXPECT_FALSE (left.hasReel());
    EXPECT_FALSE (right.hasReel());
    EXPECT_TRUE (store.failed (0));

    *heap.fail = false; // a later request may succeed
    attachBoth (0);
    EXPECT_FALSE (store.failed (0));
}

TEST_F (ReelStoreTest, FreesWithdrawnStorageOnlyTwoBlocksLater)
{
    attachBoth (0);
    ASSERT_TRUE (store.detach (slots, 2, 100));
    EXPECT_FALSE (left.hasReel());
    EXPECT_EQ (store.waiting(), 2);
    EXPECT_FALSE (store.freeDue (100));
    EXPECT_FALSE (store.freeDue (101)); // block 100 may still be reading it
    EXPECT_EQ (store.waiting(), 2);
    EXPECT_TRUE (store.freeDue (102));
    EXPECT_EQ (store.waiting(), 0);
}

// Storage withdrawn a block ago may still be read by the block that was running: a reel asked
// for again at once gets fresh storage, and the old goes on schedule. Once two blocks have
// passed, the old storage is safe to hand back.
TEST_F (ReelStoreTest, ReattachTakesFreshStorageWhileTheOldMayStillBeRead)
{
    attachBoth (0);
    const float* old = left.storage;
    store.detach (slots, 2, 10);

    EXPECT_FALSE (store.request (slots, 2, reelSamples, 11, true));
    collectWhenPrepared();
    ASSERT_TRUE (left.hasReel());
    EXPECT_NE (left.storage, old);
    EXPECT_EQ (store.waiting(), 2);
    EXPECT_FALSE (store.freeDue (12)); // freed, but not as a machine come home
    EXPECT_EQ (store.waiting(), 0);

    const float* current = left.storage;
    store.detach (slots, 2, 20);
    const auto before = *heap.calls;
    EXPECT_TRUE (store.request (slots, 2, reelSamples, 22, true));
    EXPECT_EQ (*heap.calls, before);
    EXPECT_EQ (left.storage, current);
    EXPECT_EQ (store.waiting(), 0);
}

TEST_F (ReelStoreTest, DropAllAbandonsAPreparation)
{
    store.request (slots, 2, 50'000'000, 0, true);
    store.dropAll();
    EXPECT_FALSE (store.preparing());
    EXPECT_FALSE (store.collect (slots, 2).done);
    EXPECT_FALSE (left.hasReel());
}
