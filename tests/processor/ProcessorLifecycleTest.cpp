/*
 * Checks what a ChainProcessor shows a host: its fixed name, tail, MIDI flags and single program,
 * which bus layouts it takes, the latency it reports, the session header it logs, and the reels it
 * prepares. Each test builds its own processor, sets parameters through setValueNotifyingHost as a
 * host would, and then calls prepareToPlay directly.
 */
#include "ProcessorRig.h"
#include "TempHome.h"

#include "common/Log.h"

#include <gtest/gtest.h>

TEST (ProcessorLifecycle, FixedFaceToTheHost)
{
    ChainProcessor processor;
    EXPECT_EQ (processor.getName(), "KELDRA");
    EXPECT_EQ (processor.getTailLengthSeconds(), 6.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // Program changes and renames are ignored: after a request for program 3 and a rename of
    // program 0, the processor still reports program 0 named Default.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "other");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.presetBaseName, "* Default");
}

TEST (ProcessorLifecycle, TakesMonoOrStereoWithInputEqualToOutput)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Only matched mono or matched stereo is accepted. A disabled input is refused even with a
    // valid output, and wider matched sets such as LCR or quad are refused too.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };
    ChainProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " in, " << c.out.getDescription() << " out";
    }
}

// The latency depends on the rate, the tape speed and LIVE only: the head-gap time plus 30 ms,
// or 20 ms with LIVE on, in whole samples rounded up.
TEST (ProcessorLifecycle, ReportsTheLatencyOfTapeSpeedRateAndLive)
{
    struct Case
    {
        double rate;
        float ips; // choice index
        bool live;
        int samples;
    };
    // Worked row: at 44100 Hz with choice 1, the rows imply a head-gap time of 93.75 ms (4134.375
    // samples) plus 30 ms (1323 samples), which gives 5457.375, rounded up to 5458. With LIVE on
    // only the 20 ms remain, so 960 samples at 48000 Hz whatever the tape speed.
    const Case cases[] = {
        { 48000.0, 0, false, 10440 }, { 48000.0, 1, false, 5940 }, { 48000.0, 2, false, 3690 },
        { 48000.0, 1, true, 960 },    { 44100.0, 0, false, 9592 }, { 44100.0, 1, false, 5458 },
        { 44100.0, 2, false, 3391 },  { 44100.0, 2, true, 882 },   { 96000.0, 0, false, 20880 },
        { 96000.0, 1, false, 11880 }, { 96000.0, 2, false, 7380 }, { 96000.0, 0, true, 1920 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, ips choice " + juce::String (c.ips) + (c.live ? ", LIVE" : ""));
        ChainProcessor processor;
        // Dividing the choice index by 2 puts choices 0, 1 and 2 at normalised 0, 0.5 and 1.
        processor.apvts.getParameter ("ips")->setValueNotifyingHost (c.ips / 2.0f);
        processor.apvts.getParameter ("live")->setValueNotifyingHost (c.live ? 1.0f : 0.0f);
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), c.samples);
        EXPECT_EQ (processor.latencyReported.load(), c.samples);
    }
}

TEST (ProcessorLifecycle, WritesASessionHeaderAtEveryPrepare)
{
    TempHome home;
    ChainProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.prepareToPlay (44100.0, 256);
    const auto lines = juce::StringArray::fromLines (kd::Log::file().loadFileAsString());
    juce::StringArray headers, rates;
    for (const auto& line : lines)
    {
        if (line.endsWith ("--- session ---"))
            headers.add (line);
        // Keeping the searched text in the result lets the comparisons below include the two
        // leading blanks, while whatever the log puts before them is dropped.
        if (line.contains ("  sample rate "))
            rates.add (line.fromFirstOccurrenceOf ("  sample rate ", true, false));
    }
    EXPECT_EQ (headers.size(), 2);
    ASSERT_EQ (rates.size(), 2);
    EXPECT_EQ (rates[0], "  sample rate 48000 Hz    block 512");
    EXPECT_EQ (rates[1], "  sample rate 44100 Hz    block 256");
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("  KELDRA 0.3.82  "));
}

// Away from 100 % vari-speed the machine needs its reel from the start: one for each engine
// the layout runs.
TEST (ProcessorLifecycle, PrepareGivesAReelToEachActiveEngineAwayFromHundred)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        ChainProcessor processor;
        processor.apvts.getParameter ("vspd")->setValueNotifyingHost (0.85f);
        const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (8000.0, 512); // a small reel keeps the test quick
        const auto hasReel = [&] (int e) { return processor.engine (e).printStore().reel.load() != nullptr; };
        // Messages are pumped until engine 0 has a reel, and the test stops here if pumpUntil
        // returns false.
        ASSERT_TRUE (pumpUntil ([&] { return hasReel (0); }));
        // The second engine gets a reel only in the stereo layout.
        EXPECT_EQ (hasReel (1), channels == 2);
    }

    // A processor left at its default vari-speed gets no reel, even after 100 rounds of messages.
    ChainProcessor home;
    home.prepareToPlay (8000.0, 512);
    pumpMessages (100);
    EXPECT_EQ (home.engine (0).printStore().reel.load(), nullptr);
}
