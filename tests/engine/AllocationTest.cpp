// The per-sample path must not touch the heap once prepared. This binary's global allocation
// functions count every allocation made while a window is open.

#include "EngineFixtures.h"
#include "StereoChain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// While set, every allocation in the binary is counted, whichever thread makes it.
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };

// Every replaced operator new comes here. Plain new passes alignment 0 and takes malloc; only
// alignments above max_align_t use aligned_alloc.
void* allocate (std::size_t size, std::size_t alignment)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    // A request of zero bytes still takes one byte, so new returns a distinct non-null pointer.
    const std::size_t bytes = size == 0 ? 1 : size;
    // aligned_alloc wants a size that is a multiple of the alignment. For example, 100 bytes at
    // alignment 64 becomes (100 + 63) / 64 * 64 = 128.
    void* p = alignment > alignof (std::max_align_t) ? std::aligned_alloc (alignment, (bytes + alignment - 1) / alignment * alignment)
                                                     : std::malloc (bytes);
    // A replacement operator new must throw rather than return null.
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

// Counts the allocations made inside `body`.
template <typename Body>
long allocationsDuring (Body&& body)
{
    // The count is reset before counting starts, so each window counts from zero.
    allocations = 0;
    counting = true;
    body();
    counting = false;
    return allocations.load();
}
} // namespace

// These replace the global operators for the whole binary. Each delete form uses free, which
// releases memory from both malloc and aligned_alloc.
void* operator new (std::size_t size) { return allocate (size, 0); }
void* operator new[] (std::size_t size) { return allocate (size, 0); }
void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, std::size_t (a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, std::size_t (a)); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{
using kd::ChainEngine;

TEST (Allocation, SamplesAllocateNothingOncePrepared)
{
    // Each case names a change made to the default-like parameters before the counted run.
    struct Rig
    {
        const char* name;
        void (*change) (ChainEngine::Params&);
    };
    const Rig rigs[] = {
        { "default", [] (ChainEngine::Params&) {} },
        { "dry off tape, hiss, wow, flutter, scrape", [] (ChainEngine::Params& p)
          {
              p.dryTape = true;
              p.noise = p.wow = p.flutter = p.scrape = 1.0;
          } },
        { "regeneration, envelope sweep, hi cut", [] (ChainEngine::Params& p)
          {
              p.feedback = 0.9;
              p.waveform = 0.5;
              p.depth = 10.0;
              p.hiCut = true;
          } },
        { "vari-speed run", [] (ChainEngine::Params& p) { p.variSpeed = 180.0; } },
        { "drop sync", [] (ChainEngine::Params& p) { p.dropSync = true; } },
        { "30 ips CCIR, stock 900", [] (ChainEngine::Params& p)
          {
              p.ips = 30.0;
              p.eqCurve = 1;
              p.stock = 1;
          } },
    };
    for (const auto& rig : rigs)
    {
        SCOPED_TRACE (rig.name);
        kd::StereoChain chain;
        auto p = kd::test::defaultLikeRecord();
        // prepare must allocate; otherwise a zero count below would only show that the counter was
        // idle.
        EXPECT_GT (allocationsDuring ([&] { chain.prepare (48000.0); }), 0) << "the counter counts";
        // The parameters are set before and after the change, both outside any window, so only
        // processing is counted.
        chain.setParams (p, true, false);
        rig.change (p);
        chain.setParams (p, true, false);
        // Requesting a jam puts the jam path inside the counted run.
        chain.engine1.requestJam();
        const long during = allocationsDuring ([&]
                                               {
                                                   double a, b;
                                                   // 24000 samples is half a second at 48000 Hz. The
                                                   // second channel gets the programme 7 samples later
                                                   // at half level, so the channels differ.
                                                   for (long n = 0; n < 24000; ++n)
                                                       chain.processSample (kd::test::programme (n, 48000.0), 0.5 * kd::test::programme (n + 7, 48000.0), a, b);
                                               });
        EXPECT_EQ (during, 0);

        // The mono engine is prepared, reset and given its parameters outside the window, like the
        // stereo chain.
        ChainEngine mono;
        mono.prepare (48000.0);
        mono.reset();
        mono.setParams (p);
        EXPECT_EQ (allocationsDuring ([&]
                                      {
                                          for (long n = 0; n < 24000; ++n)
                                              mono.processSample (kd::test::programme (n, 48000.0));
                                      }),
                   0);
    }
}

TEST (Allocation, ParametersAllocateNothingOncePrepared)
{
    // A block's parameters arrive on the audio thread: another speed, curve and stock come from
    // what prepare made, and another oversampling factor waits for the next prepare.
    kd::StereoChain chain;
    auto p = kd::test::defaultLikeRecord();
    // Parameters are set before prepare as well, so prepare has a factor to build for.
    chain.setParams (p, true, false);
    chain.prepare (48000.0);
    chain.setParams (p, true, false);
    p.ips = 30.0;
    p.eqCurve = 1;
    p.stock = 1;
    // A new speed, curve and stock on the audio thread must use what prepare already built.
    EXPECT_EQ (allocationsDuring ([&] { chain.setParams (p, true, false); }), 0);
    p.oversampling = 4;
    // The new factor is held back: the engine stays at 8 until the next prepare, and that prepare
    // allocates and switches it to 4.
    EXPECT_EQ (allocationsDuring ([&] { chain.setParams (p, true, false); }), 0);
    EXPECT_EQ (chain.engine1.oversampling(), 8);
    EXPECT_GT (allocationsDuring ([&] { chain.prepare (48000.0); }), 0);
    EXPECT_EQ (chain.engine1.oversampling(), 4);
}
} // namespace
