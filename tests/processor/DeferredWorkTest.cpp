#include "ProcessorRig.h"
#include "TempHome.h"

#include "common/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace
{
juce::StringArray logLines() { return juce::StringArray::fromLines (kd::Log::file().loadFileAsString()); }

int linesWith (const juce::String& text)
{
    int n = 0;
    for (const auto& line : logLines())
        if (line.contains (text))
            ++n;
    return n;
}

void setReal (ChainProcessor& processor, const char* id, float v)
{
    auto* p = processor.apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (v));
}

bool hasReel (const ChainProcessor& p, int engine) { return p.engine (engine).printStore().reel.load() != nullptr; }

// Blocks of audio with the message thread's turn after each, as in a running host.
void runLive (ProcessorRig& rig, double seconds, int block = 512)
{
    const int blocks = (int) (seconds * rig.sampleRate / block);
    for (int b = 0; b < blocks; ++b)
    {
        rig.run (block, block);
        pumpMessages (0);
    }
}
} // namespace

TEST (DeferredWork, LiveSwitchChangesTheLatencyAndLogsIt)
{
    TempHome home;
    ProcessorRig rig;
    ASSERT_EQ (rig.processor.getLatencySamples(), 5940);

    rig.set ("live", 1.0f);
    rig.run (512);
    pumpMessages (20);
    EXPECT_EQ (rig.processor.getLatencySamples(), 960);
    EXPECT_EQ (linesWith ("EVENT  LIVE mode ON (latency 20 ms)"), 1);

    rig.set ("live", 0.0f);
    rig.run (512);
    pumpMessages (20);
    EXPECT_EQ (rig.processor.getLatencySamples(), 5940);
    EXPECT_EQ (linesWith ("EVENT  LIVE mode OFF (latency 123.75 ms)"), 1);

    // A change and its reversal before the update give no line.
    rig.set ("live", 1.0f);
    rig.set ("live", 0.0f);
    pumpMessages (20);
    EXPECT_EQ (linesWith ("EVENT  LIVE mode"), 2);
}

TEST (DeferredWork, VariSpeedAllocatesAReelPerChannelAndSaysSo)
{
    TempHome home;
    ProcessorRig rig;
    rig.set ("vspd", 85.0f);
    ASSERT_TRUE (pumpUntil ([&] { return hasReel (rig.processor, 0) && hasReel (rig.processor, 1); }));
    EXPECT_EQ (linesWith ("EVENT  VARI-SPEED reel allocated - 33.3 min, 384 MB a channel"), 1);
    EXPECT_EQ (rig.processor.engine (0).printStore().reelCapacity.load(), 96'000'000u);
}

// Memory that cannot be had leaves the machine on its working ring, and says so.
TEST (DeferredWork, ReelAllocationFailureKeepsTheAudioRunning)
{
    TempHome home;
    ProcessorRig rig;
    rig.processor.setReelAllocator ([] (std::size_t) { return std::unique_ptr<float[]>(); });
    rig.set ("vspd", 85.0f);
    ASSERT_TRUE (pumpUntil ([&] { return linesWith ("reel NOT allocated") > 0; }));
    EXPECT_EQ (linesWith ("EVENT  VARI-SPEED reel NOT allocated - out of memory; the machine stays on the working ring (no vari-speed backlog)"), 1);
    EXPECT_FALSE (hasReel (rig.processor, 0));
    const auto out = rig.run (24000);
    EXPECT_GT (out.getRMSLevel (0, 0, 24000), 0.01f);
    EXPECT_TRUE (std::isfinite (out.getRMSLevel (1, 0, 24000)));
}

// Home again for 10 s, the reels are withdrawn and their memory freed two audio blocks later:
// the block running at the withdrawal may still read it.
TEST (DeferredWork, ReelIsFreedTwoBlocksAfterItsWithdrawal)
{
    TempHome home;
    ProcessorRig rig (2, 8000.0); // a small reel
    rig.set ("vspd", 85.0f);
    ASSERT_TRUE (pumpUntil ([&] { return hasReel (rig.processor, 0); }));
    runLive (rig, 0.5);
    rig.set ("vspd", 100.0f);

    for (int b = 0; b < 30 * 8000 / 256 && hasReel (rig.processor, 0); ++b)
    {
        rig.run (256, 256);
        pumpMessages (0);
    }
    ASSERT_FALSE (hasReel (rig.processor, 0)) << "withdrawn after 10 s at home";
    EXPECT_FALSE (hasReel (rig.processor, 1));
    EXPECT_GT (rig.processor.engine (0).dwellTime(), 9.9);

    pumpMessages (20);
    EXPECT_EQ (linesWith ("reel freed"), 0);
    rig.run (256, 256);
    pumpMessages (20);
    EXPECT_EQ (linesWith ("reel freed"), 0);
    rig.run (256, 256);
    pumpMessages (20);
    EXPECT_EQ (linesWith ("EVENT  VARI-SPEED reel freed - 64 MB a channel back, machine home for 10 s"), 1);
}

// The automatic ZERO CHASE waits for the capstan to come home, when the backlog it is meant to
// wind off has been captured; then LOCK returns with no hand on the machine.
TEST (DeferredWork, AutomaticZeroChaseWindsOffTheBacklogAndLocks)
{
    TempHome home;
    ProcessorRig rig (1);
    runLive (rig, 3.0);
    ASSERT_TRUE (rig.processor.readouts.meterLock.load());

    rig.set ("vspd", 50.0f);
    runLive (rig, 6.0);
    EXPECT_FALSE (rig.processor.readouts.meterLock.load());
    rig.set ("vspd", 100.0f);

    double sinceChase = -1.0;
    for (int b = 0; b < 30 * 48000 / 512; ++b)
    {
        runLive (rig, 512.0 / 48000.0);
        if (sinceChase < 0.0 && rig.processor.readouts.autoChaseCount.load() > 0)
        {
            sinceChase = 0.0;
            EXPECT_FALSE (rig.processor.engine (0).variSpeedEngaged());
        }
        else if (sinceChase >= 0.0)
        {
            sinceChase += 512.0 / 48000.0;
            if (rig.processor.readouts.meterLock.load() || sinceChase > 10.0)
                break;
        }
    }
    ASSERT_GE (sinceChase, 0.0) << "no automatic ZERO CHASE";
    EXPECT_TRUE (rig.processor.readouts.meterLock.load()) << "no LOCK within 10 s";
    EXPECT_LT (std::abs (rig.processor.readouts.backlogMs.load()), 1.0) << "the tape still lags by the backlog";
    EXPECT_EQ (rig.processor.readouts.autoChaseCount.load(), 1);
    EXPECT_EQ (linesWith ("EVENT  VARI-SPEED back at 100% - ZERO CHASE pressed automatically"), 1);
}

TEST (DeferredWork, VariSpeedFadesDepthAndMixAsOneGestureEach)
{
    TempHome home;
    ChainProcessor processor;
    auto& depth = *processor.apvts.getParameter ("lfoDepth");
    auto& mix = *processor.apvts.getParameter ("mix");
    ASSERT_GT (depth.getValue(), 0.0f);
    ASSERT_LT (mix.getValue(), 1.0f);
    Recorder depthHost (depth), mixHost (mix);

    processor.apvts.getParameter ("vspd")->setValueNotifyingHost (0.9f);
    EXPECT_TRUE (pumpUntil ([&] { return depthHost.ends == 1 && mixHost.ends == 1; }));
    EXPECT_EQ (depth.getValue(), 0.0f);
    EXPECT_EQ (mix.getValue(), 1.0f);
    EXPECT_EQ (depthHost.begins, 1);
    EXPECT_EQ (mixHost.begins, 1);
    EXPECT_TRUE (depthHost.balanced && ! depthHost.open && mixHost.balanced && ! mixHost.open);
    EXPECT_EQ (linesWith ("EVENT  VARI-SPEED engaged - DEPTH/MIX zeroed automatically"), 1);

    // Further moves away from 100 start nothing new.
    processor.apvts.getParameter ("vspd")->setValueNotifyingHost (0.8f);
    pumpMessages (100);
    EXPECT_EQ (depthHost.begins, 1);
}

TEST (DeferredWork, AHandOnAFadingControlEndsThatFadeOnly)
{
    TempHome home;
    ChainProcessor processor;
    auto& depth = *processor.apvts.getParameter ("lfoDepth");
    auto& mix = *processor.apvts.getParameter ("mix");
    processor.apvts.getParameter ("vspd")->setValueNotifyingHost (0.9f);
    pumpUntil ([&] { return mix.getValue() > 0.6f; }, 2000);
    depth.setValueNotifyingHost (0.5f);
    EXPECT_TRUE (pumpUntil ([&] { return mix.getValue() >= 1.0f; }));
    pumpMessages (100);
    EXPECT_EQ (depth.getValue(), 0.5f);
}

// Restoring a rig moves "vspd" the host's way, as a hand would; it must not set off the
// automatic actions meant for a hand. A project saved at VARI-SPEED 85 keeps its DEPTH and
// MIX, and an undo back to 100 does not ZERO CHASE the restored park.
TEST (DeferredWork, RestoringARigSetsOffNoAutomaticAction)
{
    TempHome home;
    juce::MemoryBlock saved;
    {
        ChainProcessor source;
        const auto set = [&] (const char* id, float v) { setReal (source, id, v); };
        set ("vspd", 85.0f); // by hand: DEPTH and MIX fade here, as they should
        pumpMessages (500);
        set ("mix", 0.5f);
        set ("lfoDepth", 3.0f);
        set ("park", 140.0f);
        source.getStateInformation (saved);
    }
    const int fadesBefore = linesWith ("DEPTH/MIX zeroed automatically");

    ProcessorRig rig (2, 8000.0);
    runLive (rig, 0.5);
    rig.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    runLive (rig, 2.0);
    pumpMessages (400);
    EXPECT_NEAR (rig.value ("vspd"), 85.0f, 1e-3f);
    EXPECT_NEAR (rig.value ("mix"), 0.5f, 1e-3f);
    EXPECT_NEAR (rig.value ("lfoDepth"), 3.0f, 1e-3f);
    EXPECT_EQ (linesWith ("DEPTH/MIX zeroed automatically"), fadesBefore);
    EXPECT_TRUE (pumpUntil ([&] { return hasReel (rig.processor, 0); })) << "the reel follows the restored VARI-SPEED";

    // Undo back to a rig at 100 %: no automatic ZERO CHASE, however long the machine runs.
    auto rigAtHundred = rig.processor.apvts.copyState();
    rigAtHundred.getChildWithProperty ("id", "vspd").setProperty ("value", 100.0, nullptr);
    ASSERT_TRUE (rig.processor.applyParamStateXml (rigAtHundred.toXmlString()));
    ASSERT_NEAR (rig.value ("vspd"), 100.0f, 1e-3f);
    runLive (rig, 4.0);
    EXPECT_EQ (rig.processor.readouts.autoChaseCount.load(), 0);
    EXPECT_NEAR (rig.value ("park"), 140.0f, 0.01f);
}

namespace
{
// A rig in the forms its changes take: a state chunk, a rig text, the values an undo sets.
struct RigForms
{
    explicit RigForms (ChainProcessor& processor) : text (processor.paramStateXml()), baseName (processor.presetBaseCopy().name)
    {
        processor.getStateInformation (state);
        for (auto* p : processor.getParameters())
        {
            values[dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID] = p->getValue();
            normalised.push_back (p->getValue());
        }
    }

    juce::MemoryBlock state;
    juce::String text;
    juce::String baseName;
    std::map<juce::String, float> values;
    std::vector<float> normalised; // in the host's order
};
} // namespace

// A whole rig put in place while VARI-SPEED's fades run ends them there: the rig keeps the DEPTH
// and MIX it brings, also when they are the values the fades started from (as an undo or a
// reload of the rig just left gives), before the fades' first step could tell it was moved.
TEST (DeferredWork, AWholeRigChangeEndsTheFades)
{
    using Change = std::function<void (ChainProcessor&, const RigForms&)>;
    const struct
    {
        const char* what;
        Change prepare; // the rig, at 100 % with AUTO ZERO on
        Change change;  // the same rig again
    } cases[] = {
        { "a restore", {}, [] (ChainProcessor& p, const RigForms& r) { p.setStateInformation (r.state.getData(), (int) r.state.getSize()); } },
        { "PASTE", {}, [] (ChainProcessor& p, const RigForms& r) { EXPECT_TRUE (p.applyParamStateXml (r.text)); } },
        { "a preset", [] (ChainProcessor& p, const RigForms&) { EXPECT_TRUE (p.loadPreset ("* Classic - Slow")); },
          [] (ChainProcessor& p, const RigForms&) { EXPECT_TRUE (p.loadPreset ("* Classic - Slow")); } },
        { "CUT", [] (ChainProcessor& p, const RigForms&) { p.resetParamsToDefault(); },
          [] (ChainProcessor& p, const RigForms&) { p.resetParamsToDefault(); } },
        { "UNDO", {}, [] (ChainProcessor& p, const RigForms& r) { p.applyNormalisedValues (r.values, r.baseName); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome home;
        ChainProcessor processor;
        setReal (processor, "lfoDepth", 4.0f);
        setReal (processor, "mix", 0.3f);
        if (c.prepare)
            c.prepare (processor, RigForms (processor));
        const RigForms rig (processor);
        auto& depth = *processor.apvts.getParameter ("lfoDepth");
        auto& mix = *processor.apvts.getParameter ("mix");
        ASSERT_GT (depth.getValue(), 0.0f);
        ASSERT_LT (mix.getValue(), 1.0f);
        Recorder depthHost (depth), mixHost (mix);

        setReal (processor, "vspd", 85.0f); // by hand: the fades begin
        ASSERT_TRUE (pumpUntil ([&] { return depthHost.begins == 1 && mixHost.begins == 1; }));
        c.change (processor, rig);

        EXPECT_TRUE (pumpUntil ([&] { return depthHost.ends == 1 && mixHost.ends == 1; }));
        EXPECT_TRUE (depthHost.balanced && ! depthHost.open && mixHost.balanced && ! mixHost.open);
        const auto& parameters = processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            EXPECT_NEAR (parameters[i]->getValue(), rig.normalised[(size_t) i], 1e-6f) << parameters[i]->getName (40);
    }
}
