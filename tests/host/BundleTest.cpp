/*
 * Checks the built plug-in as a host sees it: its description, which bus layouts it accepts, and
 * that stereo processing at three sample rates never gives a non-finite sample. Each processing
 * test makes its own instance from the shared loader.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (Bundle, DescribesTheProduct)
{
    const auto& d = HostedPlugin::get().description();
    EXPECT_EQ (d.name, "KELDRA");
    EXPECT_EQ (d.manufacturerName, "Ostrel");
    EXPECT_EQ (d.version, "0.3.82");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_FALSE (d.isInstrument);
}

TEST (Bundle, AcceptsMonoAndStereoOnly)
{
    auto plugin = HostedPlugin::get().create (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    // One instance is prepared for each layout in turn. releaseResources between the attempts
    // returns it to unprepared before the next layout is tried.
    EXPECT_TRUE (HostedPlugin::prepare (*plugin, 1, 48000.0, 512));
    plugin->releaseResources();
    EXPECT_TRUE (HostedPlugin::prepare (*plugin, 2, 48000.0, 512));
    plugin->releaseResources();
    EXPECT_FALSE (HostedPlugin::prepare (*plugin, 6, 48000.0, 512));
}

class BundleAtRate : public testing::TestWithParam<double> {};

TEST_P (BundleAtRate, ProcessesFiniteBlocks)
{
    const double rate = GetParam();
    const int block = 256;
    auto plugin = HostedPlugin::get().create (rate, block);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (HostedPlugin::prepare (*plugin, 2, rate, block));

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int b = 0; b < 40; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (b * block + i) / rate));
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Rates, BundleAtRate, testing::Values (44100.0, 48000.0, 96000.0));
