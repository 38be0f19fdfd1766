#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace kd
{
// The memory behind the engines' vari-speed reels, kept on the message side.
//
// The audio thread reads a reel only through the pointer its engine holds; this store decides
// when that pointer is set and when the memory behind it may go. Storage is prepared (allocated
// and zero-filled, about a second and a half for 384 MB) on a worker thread, so the message
// thread never stalls; it is attached on the message thread. Storage whose pointer was withdrawn
// is freed, or reused, only after the audio thread has finished two more blocks: the block that
// was running at the withdrawal may still be reading it.
class ReelStore
{
public:
    // One engine's reel pointer, as the engine holds it.
    struct Slot
    {
        virtual ~Slot() = default;
        virtual bool hasReel() const = 0;
        virtual void attach (float* storage, std::size_t samples) = 0;
        virtual void detach() = 0;
    };

    // Gives storage for `samples` floats, or null when the memory cannot be had.
    using Allocate = std::function<std::unique_ptr<float[]> (std::size_t samples)>;
    static std::unique_ptr<float[]> allocateOnHeap (std::size_t samples);

    // `whenPrepared` is called on the worker thread when storage asked for by request() is ready
    // for collect().
    explicit ReelStore (std::function<void()> whenPrepared, Allocate allocate = allocateOnHeap);
    ~ReelStore();

    void setAllocator (Allocate allocate);

    // Everything below runs on the message thread. `slots` are the active engines, engine 1 first;
    // `block` is the number of audio blocks run so far.

    // Gives each slot without a reel storage of `samples`: storage it gave up at least two blocks
    // ago at once, else fresh storage from the worker (nothing while a preparation runs).
    // Returns true when every slot had or got a reel at once.
    bool request (Slot* const* slots, int count, std::size_t samples, std::uint64_t block, bool announce);

    struct Collected
    {
        bool done = false;     // a preparation finished and was attached
        bool failed = false;   // some slot got no memory
        bool announce = false; // as asked by request()
    };
    // Attaches what the worker has prepared, when it is finished.
    Collected collect (Slot* const* slots, int count);

    // Withdraws every slot's reel; its storage waits for two blocks.
    bool detach (Slot* const* slots, int count, std::uint64_t block);

    // Frees storage that has waited two blocks. True when storage given up by detach() (the
    // machine home again, not a replacement) was among it.
    bool freeDue (std::uint64_t block);

    // Storage waiting to be freed.
    int waiting() const { return (int) waitingList.size(); }
    bool preparing() const { return worker.joinable(); }
    // Slot i's failure mark from its last preparation.
    bool failed (int slot) const { return allocFailed[(std::size_t) slot]; }

    // For a fresh prepare of the engines, which have dropped their pointers: no block runs, so
    // everything goes at once, and a running preparation is abandoned.
    void dropAll();

private:
    struct Storage
    {
        std::unique_ptr<float[]> data;
        std::size_t samples = 0;
    };
    struct Waiting
    {
        Storage storage;
        int slot = 0;
        std::uint64_t since = 0;
        bool home = true; // withdrawn because the machine is home, not replaced by fresh storage
    };

    void stopWorker();

    std::function<void()> onPrepared;
    Allocate allocate;

    std::array<Storage, 2> attached;
    std::vector<Waiting> waitingList;
    bool allocFailed[2] {};

    // The preparation: written by the worker until `ready`, read by the message thread after.
    std::thread worker;
    std::atomic<bool> cancel { false };
    std::atomic<bool> ready { false };
    std::vector<int> preparedFor;
    std::vector<Storage> prepared;
    bool announcePrepared = false;
};
} // namespace kd
