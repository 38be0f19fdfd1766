#include "ProcessorRig.h"
#include "StateTestKit.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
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

namespace
{
// A host that hands each call it gets from the plug-in to a thread of its own, which asks for the
// state, and waits for that thread: bounded, so that a deadlock shows as a stuck call.
struct WaitingHost final : juce::AudioProcessorListener
{
    explicit WaitingHost (ChainProcessor& p) : processor (p) { processor.addListener (this); }
    ~WaitingHost() override
    {
        processor.removeListener (this);
        for (auto& asker : askers)
            asker.join();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { askForState (moves); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { askForState (gestures); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { askForState (gestures); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            askForState (latencies);
    }

    void askForState (int& count)
    {
        if (! armed || stuck > 0)
            return;
        ++count;
        auto answered = std::make_shared<juce::WaitableEvent>();
        askers.emplace_back ([this, answered]
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            answered->signal();
        });
        if (! answered->wait (2000))
            ++stuck;
    }

    ChainProcessor& processor;
    bool armed = false;
    int moves = 0, gestures = 0, latencies = 0, stuck = 0;
    std::vector<std::thread> askers;
};

void playWithMidi (ChainProcessor& processor, const juce::MidiMessage& message)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (message, 0);
    processor.processBlock (buffer, midi);
}
} // namespace

// Everything the message side tells the host (the latency, MIDI moves, the automatic ZERO CHASE
// and fades, the null commands, and the rig changes of undo and redo, paste, cut and a preset
// load) is told without the processor's lock held, so a host whose answer waits on a state call
// of another thread gets it.
TEST (MessageThreads, HostCallsAreMadeWithoutTheLock)
{
    TempHome home;
    ProcessorRig rig (2, 8000.0); // a small reel
    WaitingHost host (rig.processor);
    host.armed = true;

    rig.set (kd::paramid::live, 1.0f); // a new latency
    rig.run (256, 256);
    pumpMessages (20);

    playWithMidi (rig.processor, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)); // the thumb
    rig.processor.requests.learnArmed = true;
    playWithMidi (rig.processor, juce::MidiMessage::controllerEvent (1, 7, 100)); // the sweep
    pumpMessages (20);

    rig.set (kd::paramid::vspd, 85.0f); // the fades
    EXPECT_TRUE (pumpUntil ([&] { return host.stuck > 0 || rig.value (kd::paramid::mix) >= 1.0f; }));
    rig.set (kd::paramid::vspd, 100.0f); // the automatic ZERO CHASE, once the machine is home
    EXPECT_TRUE (pumpUntil ([&]
    {
        rig.run (256, 256);
        return host.stuck > 0 || rig.processor.readouts.autoChaseCount.load() > 0;
    }));

    rig.processor.readouts.nullParkMs = 80.0;
    rig.processor.nullpoint (true);

    EXPECT_EQ (host.stuck, 0);
    EXPECT_GE (host.latencies, 1);
    EXPECT_GE (host.gestures, 10);
    EXPECT_GE (host.moves, 10);

    rig.set (kd::paramid::drive, 0.3f);
    const auto pasted = rig.processor.paramStateXml();
    const std::map<juce::String, float> undoneTo { { kd::paramid::drive, 0.9f }, { kd::paramid::park, 0.2f } };
    const struct
    {
        const char* what;
        std::function<void()> change;
    } rigChanges[] = {
        { "UNDO", [&] { rig.processor.applyNormalisedValues (undoneTo); } },
        { "PASTE", [&] { EXPECT_TRUE (rig.processor.applyParamStateXml (pasted)); } },
        { "CUT", [&] { rig.processor.resetParamsToDefault(); } },
        { "a factory preset", [&] { EXPECT_TRUE (rig.processor.loadPreset ("* Classic - Fast")); } },
        { "a user preset", [&]
          {
              const auto file = statekit::presetFolder().getChildFile ("Waiting host.kdpreset");
              ASSERT_TRUE (file.getParentDirectory().createDirectory());
              ASSERT_TRUE (file.replaceWithText (pasted));
              EXPECT_TRUE (rig.processor.loadPreset ("Waiting host"));
              file.deleteFile();
          } },
    };
    for (const auto& c : rigChanges)
    {
        SCOPED_TRACE (c.what);
        host.moves = host.stuck = 0;
        c.change();
        EXPECT_EQ (host.stuck, 0);
        EXPECT_GE (host.moves, 2);
    }
}

namespace
{
// Drops the processor on a thread of its own from inside one of the processor's own calls to the
// host, as a host's controller may, and sees whether the processor was gone before that call
// returned.
struct DroppingHost final : juce::AudioProcessorListener
{
    DroppingHost (std::unique_ptr<ProcessorRig>& r, int parameterIndex) : rig (r), index (parameterIndex)
    {
        rig->processor.addListener (this);
    }
    ~DroppingHost() override
    {
        if (dropper.joinable())
            dropper.join();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override
    {
        if (i == index)
            drop();
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged && index < 0)
            drop();
    }

    void drop()
    {
        if (dropper.joinable())
            return;
        dropper = std::thread ([this]
        {
            started.signal();
            rig.reset();
            gone.signal();
        });
        started.wait();
        goneDuringTheCall = gone.wait (200);
    }

    std::unique_ptr<ProcessorRig>& rig;
    const int index; // the parameter whose move drops it, or -1 for a latency report
    std::thread dropper;
    juce::WaitableEvent started, gone;
    bool goneDuringTheCall = false;
};

int indexOf (const ChainProcessor& processor, const char* id)
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]); p != nullptr && p->paramID == id)
            return i;
    return -1;
}
} // namespace

// The destructor waits for an update or a fade step that is running on the message thread, and
// none starts after it: the processor is never gone under its own code.
TEST (MessageThreads, DestructionWaitsForTheMessageSideAtWork)
{
    struct Case
    {
        const char* what;
        const char* movedId; // null: the latency report of an update
    };
    for (const auto& c : { Case { "an update reporting the latency", nullptr }, Case { "a fade step of the timer", kd::paramid::lfoDepth } })
    {
        SCOPED_TRACE (c.what);
        TempHome home;
        auto rig = std::make_unique<ProcessorRig> (2, 8000.0);
        std::unique_ptr<DroppingHost> host;
        if (c.movedId == nullptr)
        {
            rig->set (kd::paramid::live, 1.0f);
            rig->run (256, 256);
            host = std::make_unique<DroppingHost> (rig, -1);
        }
        else
        {
            rig->set (kd::paramid::lfoDepth, 5.0f);
            host = std::make_unique<DroppingHost> (rig, indexOf (rig->processor, c.movedId));
            rig->set (kd::paramid::vspd, 85.0f);
        }
        EXPECT_TRUE (pumpUntil ([&] { return host->dropper.joinable(); }, 5000));
        if (host->dropper.joinable())
            host->dropper.join();
        EXPECT_TRUE (rig == nullptr);
        EXPECT_FALSE (host->goneDuringTheCall);
    }
}
