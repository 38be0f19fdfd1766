/*
 * Tests the hosted plug-in's audio: the reported latency per tape speed, rate and live mode, and
 * exact dry-path alignment through both out-of-circuit switches. It also covers mono and stereo
 * levels, recovery from a NaN burst, and the session header in the log. Alignment compares the
 * output with testSignalAt shifted by the latency.
 */
#include "HostedPlugin.h"
#include "TempHome.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
void setReal (juce::AudioPluginInstance& plugin, const char* name, float normalised)
{
    // Sets a parameter by its host name through the normalised 0..1 value, as host automation
    // does.
    HostedPlugin::parameter (plugin, name).setValueNotifyingHost (normalised);
}

// Largest difference between the output and the input `latency` samples earlier, in [from, to).
float misalignment (const juce::AudioBuffer<float>& out, juce::int64 start, int latency, int from, int to)
{
    float worst = 0.0f;
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        for (int n = from; n < to; ++n)
        {
            const auto at = start + n - latency;
            // Positions before the input began expect silence, so a run from 0 must output zeros
            // for its first latency samples.
            worst = std::max (worst, std::abs (out.getSample (ch, n) - (at >= 0 ? testSignalAt (at, ch) : 0.0f)));
        }
    return worst;
}
} // namespace

TEST (HostProcessor, ReportsTheLatencyOfEachTapeSpeedAndRate)
{
    struct Case
    {
        double rate;
        float speed; // normalised choice: 7.5, 15, 30 ips
        float live;
        int samples;
    };
    const Case cases[] = {
        { 44100.0, 0.0f, 0.0f, 9592 },  { 44100.0, 0.5f, 0.0f, 5458 },  { 44100.0, 1.0f, 0.0f, 3391 },
        { 48000.0, 0.0f, 0.0f, 10440 }, { 48000.0, 0.5f, 0.0f, 5940 },  { 48000.0, 1.0f, 0.0f, 3690 },
        { 96000.0, 0.0f, 0.0f, 20880 }, { 96000.0, 0.5f, 0.0f, 11880 }, { 96000.0, 1.0f, 0.0f, 7380 },
        { 48000.0, 0.5f, 1.0f, 960 },
    };
    // Parameters are set before prepare, so the latency read after prepare reflects them. The 96
    // kHz figures are exactly twice the 48 kHz ones: 20880, 11880 and 7380 against 10440, 5940 and
    // 3690.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, speed " + juce::String (c.speed) + ", LIVE " + juce::String (c.live));
        auto plugin = HostedPlugin::get().create (c.rate, 512);
        ASSERT_NE (plugin, nullptr);
        setReal (*plugin, "Tape Speed", c.speed);
        setReal (*plugin, "Live Mode", c.live);
        ASSERT_TRUE (HostedPlugin::prepare (*plugin, 2, c.rate, 512));
        EXPECT_EQ (plugin->getLatencySamples(), c.samples);
    }
}

// With MIX at 0 the output is the input late by exactly the reported latency, and it stays so
// when the machine goes out of circuit: READY off, or the host's own bypass.
TEST (HostProcessor, DryPathKeepsTheReportedLatencyThroughReadyAndBypass)
{
    for (const char* outOfCircuit : { "", "Ready", "Bypass" })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (outOfCircuit) + ", " + juce::String (channels) + " channels");
            auto plugin = HostedPlugin::get().create (48000.0, 480);
            ASSERT_NE (plugin, nullptr);
            ASSERT_TRUE (HostedPlugin::prepare (*plugin, channels, 48000.0, 480));
            setReal (*plugin, "Mix", 0.0f);
            const int latency = plugin->getLatencySamples();
            // 5940 is the 48 kHz, 15 ips, LIVE-off row of the latency table, that is, the
            // defaults.
            ASSERT_EQ (latency, 5940);

            const auto settled = HostedPlugin::play (*plugin, 0, 48000, 480);
            // Only the second half second is checked, which leaves time for the smoothed MIX to
            // reach 0.
            EXPECT_LT (misalignment (settled, 0, latency, 24000, 48000), 1e-6f);

            if (juce::String (outOfCircuit) == "Ready")
                setReal (*plugin, "Ready", 0.0f);
            else if (juce::String (outOfCircuit) == "Bypass")
                plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
            const auto after = HostedPlugin::play (*plugin, 48000, 14400, 480);
            // The second run continues at position 48000, so the switch must not shift alignment
            // even at its first sample. 14400 samples make 30 blocks of 480.
            EXPECT_LT (misalignment (after, 48000, latency, 0, 14400), 1e-6f);
        }
}

TEST (HostProcessor, MonoAndStereoBothPlay)
{
    for (int channels : { 1, 2 })
    {
        auto plugin = HostedPlugin::get().create (48000.0, 512);
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (HostedPlugin::prepare (*plugin, channels, 48000.0, 512));
        const auto out = HostedPlugin::play (*plugin, 0, 48000, 512);
        for (int ch = 0; ch < channels; ++ch)
        {
            // RMS over the second half second shows sound on each channel; a peak under 4.0 over
            // the whole second bounds the output.
            EXPECT_GT (out.getRMSLevel (ch, 24000, 24000), 0.02f) << channels << " channels, channel " << ch;
            EXPECT_LT (out.getMagnitude (ch, 0, 48000), 4.0f);
        }
    }
}

// A burst of NaN on the input comes out as a silent stretch (late by the latency), and the audio
// around it is clean.
TEST (HostProcessor, NaNBurstGivesASilentBlockAndCleanAudioAfter)
{
    auto plugin = HostedPlugin::get().create (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (HostedPlugin::prepare (*plugin, 2, 48000.0, 512));
    setReal (*plugin, "Mix", 0.0f);
    const int latency = plugin->getLatencySamples();
    // One second of signal plays first, so the burst lands at positions 48000 to 48511 on a
    // settled machine.
    HostedPlugin::play (*plugin, 0, 48000, 512);

    juce::AudioBuffer<float> burst (2, 512);
    juce::MidiBuffer midi;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            burst.setSample (ch, i, std::numeric_limits<float>::quiet_NaN());
    plugin->processBlock (burst, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (burst.getSample (ch, i)));

    // Positions from 48512 on are the test signal again; the burst sat at 48000..48511.
    const auto after = HostedPlugin::play (*plugin, 48512, 12000, 512);
    // The burst comes out latency samples later, at position 48000 + latency, which is index
    // latency - 512 in a buffer that starts at 48512. With 5940 that index is 5428, and audio must
    // be clean from 5940 to the end.
    const int silentFrom = 48000 + latency - 48512;
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (after.getMagnitude (ch, silentFrom, 512), 1e-6f);
    EXPECT_LT (misalignment (after, 48512, latency, silentFrom + 512, 12000), 1e-6f);
}

TEST (HostProcessor, WritesTheSessionHeaderToTheLog)
{
    TempHome home;
    auto plugin = HostedPlugin::get().create (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (HostedPlugin::prepare (*plugin, 2, 48000.0, 512));
    // The header must already be in the log under the temporary home once prepare returns.
    const auto log = home.dir().getChildFile (".local/state/Ostrel/KELDRA.log").loadFileAsString();
    EXPECT_TRUE (log.contains ("--- session ---"));
    EXPECT_TRUE (log.contains ("  KELDRA 0.3.82  VST3 64-bit")) << log;
    EXPECT_TRUE (log.contains ("  sample rate 48000 Hz    block 512")) << log;
}
