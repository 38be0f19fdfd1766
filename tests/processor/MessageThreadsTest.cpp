#include "ProcessorRig.h"
#include "StateTestKit.h"

#include <gtest/gtest.h>

#include <thread>

// On Linux a host calls setState and getState from its UI thread while the plug-in's own
// message thread runs its deferred work and the null commands: both reach the message side at
// once, and each must find it whole (unguarded, this crashes within a few hundred rounds).
TEST (MessageThreads, StateFromTwoThreadsAtOnce)
{
    ProcessorRig rig;
    juce::MemoryBlock slow, fast;
    rig.set ("vspd", 100.0f);
    rig.set ("park", 300.0f);
    rig.processor.getStateInformation (slow);
    rig.set ("park", 20.0f);
    rig.processor.getStateInformation (fast);

    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        for (int k = 0; k < 300; ++k)
        {
            const auto& chunk = k % 2 == 0 ? slow : fast;
            rig.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            juce::MemoryBlock out;
            rig.processor.getStateInformation (out);
        }
        done = true;
    });
    while (! done)
    {
        rig.processor.nullpoint (false);
        rig.processor.applyParamStateXml (rig.processor.paramStateXml());
        rig.run (64, 64);
        pumpMessages (0);
    }
    host.join();

    statekit::expectSaneState (rig.processor);
}

// The editor reads the preset base on the message thread while a host restores state on its own:
// each copy is one whole base, its name and values from the same state (unguarded, the reader
// walks a map being cleared and crashes).
TEST (MessageThreads, PresetBaseCopyWhileStateLoads)
{
    ProcessorRig rig;
    juce::MemoryBlock slow, fast;
    rig.set ("park", 300.0f);
    rig.processor.capturePresetBase ("Slow slap with a long name that no short-string buffer holds", false);
    rig.processor.getStateInformation (slow);
    rig.set ("park", 20.0f);
    rig.processor.capturePresetBase ("Fast", false);
    rig.processor.getStateInformation (fast);

    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        for (int k = 0; k < 400; ++k)
        {
            const auto& chunk = k % 2 == 0 ? slow : fast;
            rig.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        }
        done = true;
    });
    int copies = 0;
    while (! done)
    {
        const auto base = rig.processor.presetBaseCopy();
        const auto park = base.values.find ("park");
        if (base.values.size() != 50u || park == base.values.end())
        {
            ADD_FAILURE() << "a torn base of " << base.values.size() << " values";
            break;
        }
        EXPECT_FLOAT_EQ (park->second, base.name == "Fast" ? 20.0f : 300.0f) << base.name;
        ++copies;
    }
    host.join();
    EXPECT_GT (copies, 0);
}
