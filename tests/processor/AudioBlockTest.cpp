#include "ProcessorRig.h"
#include "TempHome.h"

#include "common/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Largest difference between the output and the input `latency` samples earlier, from `from`.
float misalignment (const juce::AudioBuffer<float>& out, int latency, int from, int to)
{
    float worst = 0.0f;
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        for (int n = from; n < to; ++n)
            worst = std::max (worst, std::abs (out.getSample (ch, n) - ProcessorRig::inputAt (n - latency, ch)));
    return worst;
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}
} // namespace

// With MIX at 0 the output is the dry path, the input late by exactly the reported latency. The
// host compensates that latency, so the machine going out of circuit (READY off, the host's
// bypass) must keep it, or the track jumps early at the switch.
TEST (AudioBlock, OutOfCircuitKeepsTheLatency)
{
    enum class Out { none, readyOff, bypass };
    for (int channels : { 1, 2 })
        for (auto out : { Out::none, Out::readyOff, Out::bypass })
        {
            SCOPED_TRACE (juce::String (channels) + " channels, case " + juce::String ((int) out));
            ProcessorRig rig (channels);
            rig.set ("mix", 0.0f);
            const int latency = rig.processor.getLatencySamples();
            ASSERT_EQ (latency, 5940);

            const int first = 48000, second = 12000, block = 480;
            auto played = rig.run (first, block);
            juce::AudioBuffer<float> all (channels, first + second);
            for (int ch = 0; ch < channels; ++ch)
                all.copyFrom (ch, 0, played, ch, 0, first);

            if (out == Out::readyOff)
                rig.set ("ready", 0.0f);
            juce::AudioBuffer<float> b (channels, block);
            juce::MidiBuffer midi;
            for (int done = 0; done < second; done += block)
            {
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < block; ++i)
                        b.setSample (ch, i, ProcessorRig::inputAt (first + done + i, ch));
                if (out == Out::bypass)
                    rig.processor.processBlockBypassed (b, midi);
                else
                    rig.processor.processBlock (b, midi);
                for (int ch = 0; ch < channels; ++ch)
                    all.copyFrom (ch, first + done, b, ch, 0, block);
            }
            // The smoothed MIX has settled after the first half second.
            EXPECT_LT (misalignment (all, latency, 24000, first + second), 1e-6f);
        }
}

TEST (AudioBlock, StereoAndMonoBothPlay)
{
    for (int channels : { 1, 2 })
    {
        ProcessorRig rig (channels);
        const auto out = rig.run (24000);
        ASSERT_TRUE (allFinite (out));
        for (int ch = 0; ch < channels; ++ch)
            EXPECT_GT (out.getRMSLevel (ch, 12000, 12000), 0.01f) << channels << " channels, channel " << ch;
    }
}

// A mono bus runs engine 1 only: engine 2's tape does not move.
TEST (AudioBlock, MonoRunsOnlyTheFirstEngine)
{
    ProcessorRig rig (1);
    rig.run (4800);
    EXPECT_GT (rig.processor.engine (0).tapePosition(), 0.0);
    EXPECT_EQ (rig.processor.engine (1).tapePosition(), 0.0);
}

// Input that is not a number never reaches the host or the engines.
TEST (AudioBlock, NonFiniteInputIsSilence)
{
    ProcessorRig rig;
    rig.run (4800);
    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer midi;
    for (int k = 0; k < 4; ++k)
    {
        for (int i = 0; i < 512; ++i)
        {
            b.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
            b.setSample (1, i, i % 2 == 0 ? std::numeric_limits<float>::infinity() : 0.1f);
        }
        rig.processor.processBlock (b, midi);
        EXPECT_TRUE (allFinite (b));
    }
    EXPECT_TRUE (allFinite (rig.run (12000)));
}

// A state gone bad (here a MIX that is not a number, as a broken automation lane may send)
// gives a silent block instead of NaN, and the machine starts afresh: once the value is
// sane again the audio is clean.
TEST (AudioBlock, NonFiniteBlockIsSilencedAndTheMachineRecovers)
{
    ProcessorRig rig;
    rig.set ("mix", 0.5f);
    rig.run (9600);
    rig.processor.apvts.getRawParameterValue ("mix")->store (std::numeric_limits<float>::quiet_NaN());
    const auto bad = rig.run (512);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (bad.getMagnitude (ch, 0, 512), 0.0f);

    rig.processor.apvts.getRawParameterValue ("mix")->store (0.5f);
    rig.run (1024);
    const auto after = rig.run (9600);
    EXPECT_TRUE (allFinite (after));
    EXPECT_GT (after.getRMSLevel (0, 0, 9600), 0.01f);
}

// The requests of the null commands are served once, by the next block, READY or not.
TEST (AudioBlock, ServesEachRequestOnce)
{
    for (float ready : { 1.0f, 0.0f })
    {
        ProcessorRig rig;
        rig.set ("ready", ready);
        rig.processor.requests.jamRequest = true;
        rig.processor.requests.offsetSnapRequest = true;
        rig.processor.requests.windRequest = true;
        rig.run (512);
        EXPECT_FALSE (rig.processor.requests.jamRequest.load());
        EXPECT_FALSE (rig.processor.requests.offsetSnapRequest.load());
        EXPECT_FALSE (rig.processor.requests.windRequest.load());
    }
}

// READY off: the input passes (late by the latency), LOCK reads dark, the null targets stay fresh.
TEST (AudioBlock, ReadyOffPublishesNullTargets)
{
    ProcessorRig rig;
    rig.set ("ready", 0.0f);
    rig.set ("offset", 10.0f);
    rig.run (512);
    EXPECT_FALSE (rig.processor.readouts.meterLock.load());
    EXPECT_NEAR (rig.processor.readouts.nullParkMs.load(), 83.75, 1e-3);
}

// In DAW mode both engines take the host's time as their reference; a host that moves by more
// than half a second re-lays the code on both, a smaller move is only logged. GEN ignores the
// host. READY is off after the first block, so the engines keep a jam request where it can be seen.
TEST (AudioBlock, FollowsTheHostPlayHead)
{
    TempHome home;
    ProcessorRig rig;
    HostPlayHead transport;
    transport.seconds = 10.0;
    rig.processor.setPlayHead (&transport);
    rig.run (512);
    rig.set ("ready", 0.0f);

    struct Step
    {
        float source; // 0 DAW, 1 GEN
        bool playing;
        double jump;  // s, beyond where the block should start
        bool follows, jam;
    };
    const Step steps[] = {
        { 0.0f, true, 0.2, true, false },
        { 0.0f, true, 0.0, true, false },
        { 0.0f, true, 0.6, true, true },
        { 0.0f, false, 3.0, false, true },
        { 1.0f, true, 5.0, false, true },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE ("source " + juce::String (s.source) + ", jump " + juce::String (s.jump));
        rig.set ("tcsrc", s.source);
        transport.playing = s.playing;
        const double before = rig.processor.engine (0).referenceTime();
        transport.seconds += 512.0 / rig.sampleRate + s.jump;
        rig.run (512);
        kd::Log::get().drain(); // a slot holds one value: take each block's
        for (int e : { 0, 1 })
        {
            const auto& engine = rig.processor.engine (e);
            EXPECT_EQ (engine.referenceRunning(), s.playing) << "engine " << e + 1;
            EXPECT_DOUBLE_EQ (engine.referenceTime(), s.follows ? transport.seconds : before) << "engine " << e + 1;
            EXPECT_EQ (engine.jamPending(), s.jam) << "engine " << e + 1;
        }
    }
    rig.processor.setPlayHead (nullptr);

    EXPECT_TRUE (kd::Log::file().loadFileAsString().contains ("EVENT  host position jumped 0.200 s"));
}
