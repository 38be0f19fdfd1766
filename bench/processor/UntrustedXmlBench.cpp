#include "common/UntrustedXml.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

// The guarded reader (the guard, then the framework's parser when the guard takes the text) over
// settings files whose one value is dense with entities, in a process whose other threads
// allocate and free as an app's do (second argument: how many). The parser copies the value at
// each entity; a copy the allocator maps, unmaps or trims off the heap stops every thread of the
// process, so the busier the process, the dearer it is.
//   0 crafted: 40,000 levels written as entities, 80,000 in one value (520 KB)
//   1 late: a 4 MB value with 1,024 entities at its end, each after a character
//   2 in a row: 65,536 entities, the most a value may hold
//   3 between text: 32,768 entities, each after a character (the same work)
//   4 far: a 4 MB value with 4 entities at its end, as much work again in far copies
// Taken: 2, 3 and 4, the slowest the guard takes. Before the entity limits it took 0 and 1 too.

namespace
{
// Threads that allocate and free blocks of 16 B to 32 KB until stopped.
class BusyThreads
{
public:
    explicit BusyThreads (int count)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back ([this, i] { run ((unsigned) i + 1); });
    }

    ~BusyThreads()
    {
        stop = true;
        for (auto& t : threads)
            t.join();
    }

private:
    void run (unsigned seed)
    {
        std::minstd_rand random (seed);
        std::vector<std::unique_ptr<char[]>> held (64);
        while (! stop.load (std::memory_order_relaxed))
        {
            const size_t size = size_t (16) << (random() % 12);
            auto& slot = held[random() % held.size()];
            slot.reset (new char[size]);
            slot[0] = slot[size - 1] = 1;
        }
    }

    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
};

juce::String settingsWith (const juce::String& encodedValue)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"kdBackupKeep\" val=\"25\"/>"
           "<VALUE name=\"audioSetup\" val=\"" + encodedValue + "\"/></PROPERTIES>\n";
}

const juce::String& text (int which)
{
    static const juce::String texts[] = {
        settingsWith (juce::String::repeatedString ("&lt;a>", 40000) + juce::String::repeatedString ("&lt;/a>", 40000)),
        settingsWith (juce::String::repeatedString ("x", 4 << 20) + juce::String::repeatedString ("x&quot;", 1024)),
        settingsWith (juce::String::repeatedString ("&quot;", 65536)),
        settingsWith (juce::String::repeatedString ("x&quot;", 32768)),
        settingsWith (juce::String::repeatedString ("x", 4 << 20) + juce::String::repeatedString ("&quot;", 4)),
    };
    return texts[which];
}

void guardedRead (benchmark::State& state)
{
    const auto& input = text ((int) state.range (0));
    const BusyThreads busy ((int) state.range (1));
    bool taken = false;
    for (auto _ : state)
    {
        const auto xml = kd::parseUntrustedXml (input, 16);
        taken = xml != nullptr;
        benchmark::DoNotOptimize (xml.get());
    }
    state.SetLabel (taken ? "taken" : "refused");
}
BENCHMARK (guardedRead)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 0, 6 } })->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
} // namespace
