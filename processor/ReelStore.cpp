/*
 * Hands up to two engines their reel storage and takes it back: request() reuses storage a slot
 * gave up at least two blocks ago, or starts one worker that allocates and zero-fills fresh
 * storage. collect() joins that worker and attaches what it made. detach() parks storage that
 * freeDue() releases two blocks later. stopWorker() cancels and joins any running preparation
 * before the state it uses changes.
 */
#include "ReelStore.h"

#include <algorithm>
#include <new>

namespace kd
{
std::unique_ptr<float[]> ReelStore::allocateOnHeap (std::size_t samples)
{
    // Nothrow new gives null rather than throwing, as Allocate asks on failure; the floats start
    // uninitialised until the worker fills them.
    return std::unique_ptr<float[]> (new (std::nothrow) float[samples]);
}

ReelStore::ReelStore (std::function<void()> whenPrepared, Allocate allocateWith)
    : onPrepared (std::move (whenPrepared)), allocate (std::move (allocateWith))
{
}

ReelStore::~ReelStore() { stopWorker(); }

void ReelStore::setAllocator (Allocate allocateWith)
{
    // The running worker calls `allocate`, so it is stopped before the function is replaced.
    stopWorker();
    allocate = std::move (allocateWith);
}

bool ReelStore::request (Slot* const* slots, int count, std::size_t samples, std::uint64_t block, bool announce)
{
    std::vector<int> need;
    for (int i = 0; i < count; ++i)
    {
        // This engine runs again: what it gave up waits only to be freed.
        for (auto& w : waitingList)
            if (w.slot == i)
                w.home = false;

        if (slots[i]->hasReel())
            continue;

        const auto reusable = std::find_if (waitingList.begin(), waitingList.end(), [&] (const Waiting& w)
        {
            // Reuse needs the same size and two finished blocks: storage parked at block 10 is
            // reusable from block 12 on.
            return w.slot == i && w.storage.samples == samples && block >= w.since + 2;
        });
        if (reusable != waitingList.end())
        {
            // No block can still be reading it; its old contents stay unreadable behind the
            // engine's fill count.
            attached[(std::size_t) i] = std::move (reusable->storage);
            waitingList.erase (reusable);
            slots[i]->attach (attached[(std::size_t) i].data.get(), samples);
            allocFailed[i] = false;
            continue;
        }
        need.push_back (i);
    }
    if (need.empty())
        return true;
    // Only one preparation runs at a time, so these slots get nothing now and the call returns
    // false.
    if (preparing())
        return false;

    preparedFor = need;
    prepared.clear();
    prepared.resize (need.size());
    announcePrepared = announce;
    worker = std::thread ([this, samples]
    {
        constexpr std::size_t chunk = 1 << 20;
        for (auto& storage : prepared)
        {
            if (cancel)
                break;
            storage.data = allocate (samples);
            storage.samples = samples;
            // Touch every page now, so the audio thread never meets a fresh one.
            for (std::size_t done = 0; storage.data != nullptr && done < samples; done += chunk)
            {
                // A cancel in mid-fill drops the half-filled storage, which also ends this loop;
                // the outer loop then breaks.
                if (cancel)
                    storage.data.reset();
                else
                    std::fill_n (storage.data.get() + done, std::min (chunk, samples - done), 0.0f);
            }
        }
        ready = true;
        // Cancelled work is discarded by stopWorker(), so it is not announced.
        if (! cancel)
            onPrepared();
    });
    return false;
}

ReelStore::Collected ReelStore::collect (Slot* const* slots, int count)
{
    if (! ready)
        return {};
    worker.join();
    ready = false;

    Collected result { true, false, announcePrepared };
    for (std::size_t k = 0; k < preparedFor.size(); ++k)
    {
        const int i = preparedFor[k];
        auto& storage = prepared[k];
        if (storage.data == nullptr)
        {
            allocFailed[i] = true;
            result.failed = true;
            continue;
        }
        allocFailed[i] = false;
        // Storage for a slot that got a reel meanwhile, or that lies beyond the active count,
        // stays in `prepared` and is freed when that is cleared.
        if (i < count && ! slots[i]->hasReel())
        {
            attached[(std::size_t) i] = std::move (storage);
            slots[i]->attach (attached[(std::size_t) i].data.get(), attached[(std::size_t) i].samples);
        }
    }
    prepared.clear();
    preparedFor.clear();
    return result;
}

bool ReelStore::detach (Slot* const* slots, int count, std::uint64_t block)
{
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        if (! slots[i]->hasReel())
            continue;
        slots[i]->detach();
        // Marked home until request() sees this engine running again.
        waitingList.push_back ({ std::move (attached[(std::size_t) i]), i, block, true });
        any = true;
    }
    return any;
}

bool ReelStore::freeDue (std::uint64_t block)
{
    bool home = false;
    std::erase_if (waitingList, [&] (const Waiting& w)
    {
        // Storage detached at block 10 is kept at block 11 and freed at block 12.
        if (block < w.since + 2)
            return false;
        home = home || w.home;
        return true;
    });
    return home;
}

void ReelStore::dropAll()
{
    stopWorker();
    for (auto& storage : attached)
        storage = {};
    waitingList.clear();
    allocFailed[0] = allocFailed[1] = false;
}

void ReelStore::stopWorker()
{
    if (worker.joinable())
    {
        cancel = true;
        worker.join();
        cancel = false;
    }
    ready = false;
    prepared.clear();
    preparedFor.clear();
}
} // namespace kd
