#pragma once

#include "processor/ChainProcessor.h"

#include <atomic>
#include <chrono>
#include <thread>

// A host whose every parameter call takes some microseconds (as one that records automation
// may), so that two threads' rig changes interleave.
struct SlowHost final : juce::AudioProcessorListener
{
    explicit SlowHost (ChainProcessor& p) : processor (p) { processor.addListener (this); }
    ~SlowHost() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        const auto busy = std::chrono::microseconds ((calls++ * 13) % 41);
        for (const auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < busy;)
            std::this_thread::yield();
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    ChainProcessor& processor;
    std::atomic<int> calls { 0 };
};
