/*
 * Checks the lines kd::sessionHeader builds from a wrapper type, two host names, the sample rate
 * and the block size. They are, in order: a session marker, the build with its wrapper, the host,
 * the rate with the block, and a line ending in the CPU core count.
 */
#include "processor/SessionHeader.h"

#include <gtest/gtest.h>

TEST (SessionHeader, FiveLinesInOrder)
{
    const auto lines = kd::sessionHeader (juce::AudioProcessor::wrapperType_VST3, "Ardour", "", 48000.0, 512);
    ASSERT_EQ (lines.size(), 5);
    EXPECT_EQ (lines[0], "--- session ---");
    EXPECT_TRUE (lines[1].startsWith ("  KELDRA 0.3.82  VST3 64-bit")) << lines[1];
    EXPECT_EQ (lines[2], "  host        Ardour");
    EXPECT_EQ (lines[3], "  sample rate 48000 Hz    block 512");
    EXPECT_TRUE (lines[4].endsWith (juce::String (juce::SystemStats::getNumCpus()) + " cores")) << lines[4];
}

TEST (SessionHeader, WrapperAndHostNames)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        const char* detected;
        const char* file;
        const char* build;
        const char* host;
    };
    // A detected name of Unknown gives way to the file name, Reaper. An empty or unknown detected
    // name with no file name shows as unidentified, and a real detected name wins over the file
    // name. A wrapper value outside the known types leaves its name empty, hence the two blanks
    // before 64-bit.
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_Standalone, "", "", "  KELDRA 0.3.82  Standalone 64-bit", "  host        unidentified" },
        { juce::AudioProcessor::wrapperType_AudioUnit, "Unknown", "Reaper", "  KELDRA 0.3.82  AU 64-bit", "  host        Reaper" },
        { juce::AudioProcessor::wrapperType_Undefined, "unknown", "", "  KELDRA 0.3.82  Undefined 64-bit", "  host        unidentified" },
        { (juce::AudioProcessor::WrapperType) 42, "Bitwig Studio", "bitwig", "  KELDRA 0.3.82   64-bit", "  host        Bitwig Studio" },
    };
    for (const auto& c : cases)
    {
        const auto lines = kd::sessionHeader (c.wrapper, c.detected, c.file, 44100.0, 64);
        EXPECT_TRUE (lines[1].startsWith (c.build)) << lines[1];
        EXPECT_EQ (lines[2], c.host);
        EXPECT_EQ (lines[3], "  sample rate 44100 Hz    block 64");
    }
}
