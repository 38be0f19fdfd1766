#include "ProcessorRig.h"
#include "SlowHost.h"
#include "StateTestKit.h"
#include "processor/StateChunk.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <latch>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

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
// state, and waits for that thread: bounded, so that a deadlock shows as a stuck call. The plug-in
// may call it from two threads at once.
struct WaitingHost final : juce::AudioProcessorListener
{
    explicit WaitingHost (ChainProcessor& p) : processor (p) { processor.addListener (this); }
    ~WaitingHost() override
    {
        processor.removeListener (this);
        for (auto& asker : stuckAskers)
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

    void askForState (std::atomic<int>& count)
    {
        if (! armed || stuck > 0)
            return;
        ++count;
        auto answered = std::make_shared<juce::WaitableEvent>();
        std::thread asker ([this, answered]
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            answered->signal();
        });
        if (answered->wait (2000))
        {
            asker.join();
            return;
        }
        ++stuck;
        const std::scoped_lock lock (stuckLock);
        stuckAskers.push_back (std::move (asker));
    }

    ChainProcessor& processor;
    std::atomic<bool> armed { false };
    std::atomic<int> moves { 0 }, gestures { 0 }, latencies { 0 }, stuck { 0 };
    std::mutex stuckLock;
    std::vector<std::thread> stuckAskers; // joined once the lock they wait for is free
};

// Every parameter's normalised value, in the host's order, and the preset base's name.
struct WholeRig
{
    std::vector<float> values;
    juce::String baseName;

    explicit WholeRig (ChainProcessor& processor) : baseName (processor.presetBaseCopy().name)
    {
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
    }

    bool operator== (const WholeRig& other) const
    {
        return baseName == other.baseName
            && std::equal (values.begin(), values.end(), other.values.begin(), other.values.end(),
                           [] (float a, float b) { return std::abs (a - b) < 1e-6f; });
    }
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

    rig.processor.prepareToPlay (16000.0, 256); // prepared again: a new latency
    EXPECT_EQ (host.stuck.load(), 0);
    host.stuck = 0;
    rig.processor.prepareToPlay (8000.0, 256);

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

    EXPECT_EQ (host.stuck.load(), 0);
    EXPECT_GE (host.latencies.load(), 1);
    EXPECT_GE (host.gestures.load(), 10);
    EXPECT_GE (host.moves.load(), 10);

    rig.set (kd::paramid::drive, 0.3f);
    const auto pasted = rig.processor.paramStateXml();
    const auto userPreset = statekit::presetFolder().getChildFile ("Waiting host.kdpreset");
    ASSERT_TRUE (userPreset.getParentDirectory().createDirectory());
    ASSERT_TRUE (userPreset.replaceWithText (pasted));
    const std::map<juce::String, float> undoneTo { { kd::paramid::drive, 0.9f }, { kd::paramid::park, 0.2f } };
    const struct
    {
        const char* what;
        std::function<void (ChainProcessor&)> change;
    } rigChanges[] = {
        { "UNDO", [&] (ChainProcessor& p) { p.applyNormalisedValues (undoneTo, "Undone"); } },
        { "PASTE", [&] (ChainProcessor& p) { EXPECT_TRUE (p.applyParamStateXml (pasted)); } },
        { "CUT", [&] (ChainProcessor& p) { p.resetParamsToDefault(); } },
        { "a factory preset", [&] (ChainProcessor& p) { EXPECT_TRUE (p.loadPreset ("* Classic - Fast")); } },
        { "a user preset", [&] (ChainProcessor& p) { EXPECT_TRUE (p.loadPreset ("Waiting host")); } },
    };
    for (const auto& c : rigChanges)
    {
        SCOPED_TRACE (c.what);
        // The same change on a processor with no host says what the rig must end as.
        ChainProcessor quiet;
        statekit::load (quiet, statekit::stateOf (rig.processor));
        c.change (quiet);

        host.moves = host.stuck = 0;
        c.change (rig.processor);
        EXPECT_EQ (host.stuck.load(), 0);
        EXPECT_GE (host.moves.load(), 2);
        EXPECT_TRUE (WholeRig (rig.processor) == WholeRig (quiet));
    }

    // The same changes while the host restores its project on a thread of its own, so that the
    // other thread moves parameters while one of them plans its rig.
    ASSERT_TRUE (rig.processor.loadPreset ("* Classic - Slow"));
    const auto restoredState = statekit::stateOf (rig.processor);
    host.stuck = 0;
    std::atomic<bool> changing { true };
    std::thread restoring ([&]
    {
        while (changing)
            statekit::load (rig.processor, restoredState);
    });
    for (int round = 0; round < 400 && host.stuck == 0; ++round)
    {
        SCOPED_TRACE (rigChanges[(size_t) round % std::size (rigChanges)].what);
        rigChanges[(size_t) round % std::size (rigChanges)].change (rig.processor);
    }
    changing = false;
    restoring.join();
    EXPECT_EQ (host.stuck.load(), 0) << "a host call made under the lock while a rig from another thread was told";
    userPreset.deleteFile();
}

// A host restores its project on its own thread while the message thread pastes a rig or loads a
// preset: whichever way their values interleave, the parameters end as one of the two rigs,
// whole, with that rig's preset base.
TEST (MessageThreads, OverlappingRigChangesEndAsOneRig)
{
    TempHome home;
    ProcessorRig rig;
    // Rigs that differ in most parameters; none changes LIVE or the automatic switches.
    ASSERT_TRUE (rig.processor.loadPreset ("* Classic - Slow"));
    rig.set (kd::paramid::sweep, 3.0f);
    const auto restoredState = statekit::stateOf (rig.processor);
    const WholeRig restored (rig.processor);
    ASSERT_TRUE (rig.processor.loadPreset ("* ENV"));
    const auto pasted = rig.processor.paramStateXml();

    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        { "PASTE", [&] { rig.processor.applyParamStateXml (pasted); } },
        { "a preset", [&] { rig.processor.loadPreset ("* Classic - Fast"); } },
    };
    std::vector<WholeRig> changed;
    for (const auto& c : changes)
    {
        statekit::load (rig.processor, restoredState);
        c.change();
        changed.emplace_back (rig.processor);
        ASSERT_FALSE (changed.back() == restored) << c.what;
    }

    SlowHost host (rig.processor);
    for (int round = 0; round < 200; ++round)
    {
        const auto which = (size_t) round % std::size (changes);
        std::latch start (2);
        std::thread restoring ([&]
        {
            start.arrive_and_wait();
            statekit::load (rig.processor, restoredState);
        });
        start.arrive_and_wait();
        changes[which].change();
        restoring.join();

        const WholeRig now (rig.processor);
        if (! (now == restored || now == changed[which]))
        {
            ADD_FAILURE() << "round " << round << ", " << changes[which].what << ": a mix of both rigs, base "
                          << now.baseName;
            break;
        }
    }
}

namespace
{
// A rig as it was saved: the real value of every "PARAM" child and the preset base's name.
struct SavedRig
{
    std::map<juce::String, double> values;
    juce::String baseName;

    explicit SavedRig (const juce::XmlElement* rig)
    {
        if (rig == nullptr)
            return;
        for (const auto* child : rig->getChildIterator())
            if (child->hasTagName ("PARAM"))
                values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
            else if (child->hasTagName ("KDPRESETBASE"))
                baseName = child->getStringAttribute ("name");
    }

    static SavedRig ofChunk (const juce::MemoryBlock& chunk) { return SavedRig (kd::readStateChunk (chunk.getData(), (int) chunk.getSize()).get()); }
    static SavedRig ofText (const juce::String& text) { return SavedRig (juce::parseXML (text).get()); }

    bool operator== (const SavedRig& other) const
    {
        return baseName == other.baseName
            && std::equal (values.begin(), values.end(), other.values.begin(), other.values.end(), [] (const auto& a, const auto& b)
               { return a.first == b.first && std::abs (a.second - b.second) <= 1e-6 * std::max (1.0, std::abs (a.second)); });
    }
};
} // namespace

// A host saves its project on its own thread, now and then restoring it too, while the message
// thread pastes rigs, loads presets and copies the rig: every chunk saved and every copy holds one
// of the rigs, whole, with that rig's preset base, however the reads fall into their telling.
TEST (MessageThreads, SavesAndCopiesDuringRigChangesAreWholeRigs)
{
    TempHome home;
    ProcessorRig rig;
    ASSERT_TRUE (rig.processor.loadPreset ("* Classic - Slow"));
    rig.set (kd::paramid::sweep, 3.0f);
    rig.processor.capturePresetBase ("Restored", false);
    const auto restoredState = statekit::stateOf (rig.processor);
    ASSERT_TRUE (rig.processor.loadPreset ("* ENV"));
    const auto pasted = rig.processor.paramStateXml();
    ASSERT_TRUE (rig.processor.loadPreset ("* Classic - Fast"));
    const SavedRig rigs[] = { SavedRig::ofChunk (restoredState), SavedRig::ofText (pasted), SavedRig::ofChunk (statekit::stateOf (rig.processor)) };
    ASSERT_EQ (rigs[0].values.size(), 50u);
    const auto oneOfTheRigs = [&] (const SavedRig& saved) { return std::find (std::begin (rigs), std::end (rigs), saved) != std::end (rigs); };

    SlowHost host (rig.processor);
    std::atomic<bool> changing { true };
    std::atomic<int> saves { 0 }, tornSaves { 0 };
    std::thread saving ([&]
    {
        for (int k = 0; changing; ++k)
        {
            if (k % 8 == 7)
                statekit::load (rig.processor, restoredState);
            if (! oneOfTheRigs (SavedRig::ofChunk (statekit::stateOf (rig.processor))))
                ++tornSaves;
            ++saves;
            std::this_thread::sleep_for (std::chrono::microseconds (300)); // a host's spacing, not a wait
        }
    });
    int tornCopies = 0;
    for (int round = 0; round < 120; ++round)
    {
        if (round % 2 == 0)
            rig.processor.applyParamStateXml (pasted);
        else
            rig.processor.loadPreset ("* Classic - Fast");
        if (! oneOfTheRigs (SavedRig::ofText (rig.processor.paramStateXml())))
            ++tornCopies;
    }
    changing = false;
    saving.join();
    EXPECT_GT (saves.load(), 0);
    EXPECT_EQ (tornSaves.load(), 0) << "of " << saves.load() << " chunks saved";
    EXPECT_EQ (tornCopies, 0) << "of 120 copies";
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

namespace
{
// A host whose run loop takes over the plug-in's timers while the plug-in's own message thread is
// inside one: at a fade step's move of `trigger` it runs the due timers on a thread of its own and
// waits, bounded, for that thread to make the next step. (The framework holds a parameter's lock
// while it tells of a move, so the next step must start on another parameter.)
struct RunLoopHost final : juce::AudioProcessorListener
{
    RunLoopHost (ChainProcessor& p, int triggerIndex) : processor (p), trigger (triggerIndex) { processor.addListener (this); }
    ~RunLoopHost() override
    {
        processor.removeListener (this);
        if (runLoop.joinable())
            runLoop.join();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (std::this_thread::get_id() == runLoopId.load())
            stepped.signal();
        if (runLoop.joinable() || index != trigger)
            return;
        runLoop = std::thread ([this]
        {
            runLoopId = std::this_thread::get_id();
            const auto end = juce::Time::getMillisecondCounter() + 4000;
            while (! stepped.wait (0) && juce::Time::getMillisecondCounter() < end)
                juce::Timer::callPendingTimersSynchronously();
        });
        stuck = ! stepped.wait (2000);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    ChainProcessor& processor;
    const int trigger;
    std::thread runLoop;
    std::atomic<std::thread::id> runLoopId;
    juce::WaitableEvent stepped;
    bool stuck = false;
};
} // namespace

// An update or a fade step is not held up by one still telling the host on another thread.
TEST (MessageThreads, DeferredWorkOnTwoThreadsAtOnce)
{
    TempHome home;
    ProcessorRig rig (2, 8000.0);
    rig.set (kd::paramid::lfoDepth, 5.0f);
    rig.set (kd::paramid::vspd, 85.0f); // the fades
    RunLoopHost host (rig.processor, indexOf (rig.processor, kd::paramid::mix)); // after "lfoDepth" in a step
    EXPECT_TRUE (pumpUntil ([&] { return host.runLoop.joinable() && rig.value (kd::paramid::lfoDepth) <= 0.0f; }));
    EXPECT_FALSE (host.stuck);
}

namespace
{
// Two callers made to overtake each other through the host's listener, with no timing. The leader
// stops at its first call to the host and lets the follower go until `followerIn` holds. With
// `stopsFollower`, the follower stops at its first call until the leader has returned, so it is the
// last to finish. Every wait is bounded: a deadlock shows as `stuck`. Also counts the gestures
// begun on DEPTH and MIX, which only the automatic fades begin here.
struct Overtaking final : juce::AudioProcessorListener
{
    explicit Overtaking (ChainProcessor& p)
        : processor (p),
          depth (p.apvts.getParameter (kd::paramid::lfoDepth)->getParameterIndex()),
          mix (p.apvts.getParameter (kd::paramid::mix)->getParameterIndex())
    {
        processor.addListener (this);
    }
    ~Overtaking() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { reached(); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        if (index == depth || index == mix)
            ++fadesBegun;
        reached();
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { reached(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void reached()
    {
        if (! armed)
            return;
        if (juce::Thread::getCurrentThreadId() == leader.load())
        {
            if (leaderStopped.exchange (true))
                return;
            followerMayGo.signal();
            const auto limit = juce::Time::getMillisecondCounter() + 30000;
            while (! followerIn() && juce::Time::getMillisecondCounter() < limit)
                std::this_thread::yield();
            stuck = stuck || ! followerIn();
        }
        else if (stopsFollower && ! followerStopped.exchange (true))
        {
            stuck = stuck || ! leaderReturned.wait (30000);
        }
    }

    ChainProcessor& processor;
    const int depth, mix;
    std::function<bool()> followerIn;
    bool stopsFollower = true;
    std::atomic<juce::Thread::ThreadID> leader { nullptr };
    std::atomic<bool> armed { false }, leaderStopped { false }, followerStopped { false }, stuck { false };
    std::atomic<int> fadesBegun { 0 };
    juce::WaitableEvent followerMayGo, leaderReturned;
};

// A rig with DEPTH 4 and MIX 0.3, both automatic switches on, at the VARI-SPEED given.
juce::MemoryBlock automaticRigAt (float vspd)
{
    ProcessorRig maker (2, 8000.0);
    for (const auto& [id, value] : { std::pair { kd::paramid::lfoDepth, 4.0f }, { kd::paramid::mix, 0.3f },
                                     { kd::paramid::autozero, 1.0f }, { kd::paramid::autochase, 1.0f },
                                     { kd::paramid::vspd, vspd } })
        maker.set (id, value);
    return statekit::stateOf (maker.processor);
}
} // namespace

// A host restores a rig on its own thread while a hand's plan on the message side (a KELDRA
// press, a MIDI move, a fade step) is told at the same time. Whichever finishes last, the
// restore's VARI-SPEED is the restore's, not a hand's: it neither fades DEPTH and MIX away nor
// presses ZERO CHASE by itself.
TEST (MessageThreads, ARestoreOvertakenByAHandSetsNothingOff)
{
    TempHome home;
    enum class Caller
    {
        pressAfter, // planned once the restore has told its first value; finishes last
        midiAfter,  // the same, from the message thread's update
        fadeBefore, // a fade step under way when the restore comes; the restore ends the fades
        pressInTurn // the restore, then the press
    };
    const struct
    {
        const char* what;
        float fromVspd, toVspd;
        Caller caller;
    } cases[] = {
        { "a KELDRA press, VARI-SPEED leaving 100 %", 100.0f, 85.0f, Caller::pressAfter },
        { "a KELDRA press, VARI-SPEED back at 100 %", 85.0f, 100.0f, Caller::pressAfter },
        { "a MIDI move, VARI-SPEED leaving 100 %", 100.0f, 85.0f, Caller::midiAfter },
        { "a MIDI move, VARI-SPEED back at 100 %", 85.0f, 100.0f, Caller::midiAfter },
        { "a fade step, VARI-SPEED back at 100 %", 100.0f, 100.0f, Caller::fadeBefore },
        { "in turn, VARI-SPEED leaving 100 %", 100.0f, 85.0f, Caller::pressInTurn },
        { "in turn, VARI-SPEED back at 100 %", 85.0f, 100.0f, Caller::pressInTurn },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorRig rig (2, 8000.0); // a small reel
        statekit::load (rig.processor, automaticRigAt (c.fromVspd));
        const auto restored = automaticRigAt (c.toVspd);
        pumpMessages (0);
        if (c.caller == Caller::fadeBefore)
        {
            rig.set (kd::paramid::vspd, 85.0f); // by hand: the fades run
            ASSERT_TRUE (pumpUntil ([&] { return rig.value (kd::paramid::mix) > 0.31f; }));
        }
        rig.processor.readouts.nullParkMs = 80.0; // so that KELDRA moves park
        const int chasesBefore = rig.processor.readouts.autoChaseCount.load();

        Overtaking host (rig.processor);
        host.followerIn = [&] { return host.followerStopped.load(); };
        if (c.caller == Caller::pressInTurn)
        {
            statekit::load (rig.processor, restored);
            rig.processor.nullpoint (true);
        }
        else if (c.caller == Caller::fadeBefore)
        {
            // The restore must not stop: the step holds the parameter it stopped on, which the
            // restore's end of the fades tells first. The step waits until the restore is planned.
            auto& vspd = *rig.processor.apvts.getParameter (kd::paramid::vspd);
            const auto index = (size_t) vspd.getParameterIndex();
            host.followerIn = [&] { return juce::approximatelyEqual (rig.processor.heldValues()[index], vspd.convertTo0to1 (c.toVspd)); };
            host.stopsFollower = false;
            host.leader = juce::MessageManager::getInstance()->getCurrentMessageThread();
            host.armed = true;
            std::thread restoring ([&]
            {
                if (host.followerMayGo.wait (30000))
                    statekit::load (rig.processor, restored);
            });
            EXPECT_TRUE (pumpUntil ([&] { return host.leaderStopped.load(); })); // the next fade step
            restoring.join();
        }
        else
        {
            host.armed = true;
            std::thread restoring ([&]
            {
                host.leader = juce::Thread::getCurrentThreadId();
                statekit::load (rig.processor, restored);
                host.leaderReturned.signal();
            });
            if (host.followerMayGo.wait (30000))
            {
                if (c.caller == Caller::pressAfter)
                    rig.processor.nullpoint (true);
                else
                {
                    playWithMidi (rig.processor, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)); // the thumb
                    EXPECT_TRUE (pumpUntil ([&] { return host.followerStopped.load(); }));
                }
            }
            restoring.join();
            EXPECT_TRUE (host.followerStopped.load());
        }
        host.armed = false;
        EXPECT_FALSE (host.stuck.load());
        EXPECT_TRUE (host.leaderStopped.load() || c.caller == Caller::pressInTurn);

        // Whatever the rig set off is served: the blocks find the machine home, the update runs.
        rig.run (2048, 256);
        pumpMessages (0);
        EXPECT_EQ (host.fadesBegun.load(), 0) << "DEPTH/MIX zeroed automatically";
        EXPECT_EQ (rig.processor.readouts.autoChaseCount.load(), chasesBefore) << "ZERO CHASE pressed automatically";
        EXPECT_NEAR (rig.value (kd::paramid::lfoDepth), 4.0f, 1e-3f);
        EXPECT_NEAR (rig.value (kd::paramid::mix), 0.3f, 1e-3f);
        EXPECT_NEAR (rig.value (kd::paramid::vspd), c.toVspd, 1e-3f);
    }
}
