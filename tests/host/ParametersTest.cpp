/*
 * Checks that a host sees the plug-in's parameters in a fixed order, each with its expected name,
 * empty label, step count and default text. It also checks that the host's Bypass follows straight
 * after them.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
// What a host lists after construction, with "Default" applied. Continuous floats report the
// framework's continuous step count; choices and switches their number of states.
constexpr int continuous = 0x7fffffff;
// steps is compared with getNumSteps. The value continuous is the largest 32-bit int, which the
// framework reports for parameters without discrete steps.
struct Listed
{
    const char* name;
    int steps;
    const char* text;
};
// Entry i is checked against the host's parameter i, so adding or moving a parameter means moving
// its row here.
const Listed listed[] = {
    { "Dry Source", 2, "Off" },           { "Live Mode", 2, "Off" },
    { "Auto ZERO CHASE", 2, "On" },       { "Auto-Zero Flange on VARI-SPEED", 2, "On" },
    { "Servo", continuous, "1.20 s" },    { "Max Bend", continuous, "53 %" },
    { "Wow", continuous, "0 %" },         { "Flutter", continuous, "0 %" },
    { "Scrape", continuous, "0 %" },      { "Tape Stock", 4, "456" },
    { "EQ", 2, "NAB" },                   { "Bias", continuous, "55 %" },
    { "Drive", continuous, "-0.0 dB" },   { "Noise", continuous, "0 %" },
    { "Mix", continuous, "49.6 %" },      { "Ready", 2, "On" },
    { "CH1 Head", 2, "On" },              { "CH2 Head", 2, "On" },
    { "CH24 Head", 2, "Off" },            { "Tape Speed", 3, "15 ips" },
    { "Delay X2", 2, "Off" },             { "Memory Option", 2, "Off" },
    { "Input Level", continuous, "100 %" }, { "Feedback", continuous, "12 %" },
    { "Hi Cut", 2, "Off" },               { "FB Inv", 2, "Off" },
    { "Dly Inv", 2, "On" },               { "Output Mix", continuous, "100 %" },
    { "Rpt", 2, "Off" },                  { "Clock Numerator", 5, "1" },
    { "Clock Denominator", 6, "1" },      { "Set Mode", 2, "Off" },
    { "Delay", continuous, "93.75 ms" },  { "Manual", continuous, "0.0000000" },
    { "Depth", continuous, "0.2850000" }, { "Waveform", continuous, "Sine" },
    { "Rate", continuous, "0.15 Hz" },    { "Power", 2, "On" },
    { "Chase Speed", 3, "NORM" },         { "Offset", continuous, "0.0 ms" },
    { "Lock Win", continuous, "40 sf" },  { "Drop Sync", 2, "Off" },
    { "Thumb (Leader)", continuous, "0.0000000" }, { "Inv Env", 2, "Off" },
    { "Inv Wet", 2, "Off" },              { "TC Source", 3, "DAW" },
    { "Delay Register A", continuous, "93.75 ms" }, { "Delay Register B", continuous, "93.75 ms" },
    { "Vari-Speed", continuous, "100 %" }, { "Thumb (Follower)", continuous, "0.0000000" },
};
} // namespace

// The VST3 client appends its own Bypass and MIDI controller parameters after ours.
TEST (HostParameters, ListsTheFiftyInOrderWithDefaultTexts)
{
    auto plugin = HostedPlugin::get().create (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    // Strictly greater, so index 50 exists for the Bypass check after the loop.
    ASSERT_GT (params.size(), (int) std::size (listed));
    for (size_t i = 0; i < std::size (listed); ++i)
    {
        SCOPED_TRACE (listed[i].name);
        const auto* p = params[(int) i];
        EXPECT_EQ (p->getName (100), listed[i].name);
        // No parameter carries a unit label; any unit is part of the value text, as in 1.20 s or
        // 93.75 ms.
        EXPECT_EQ (p->getLabel(), "");
        // Waveform is counted as continuous yet shows a named value, Sine, so its text does not
        // follow from its step count.
        EXPECT_EQ (p->getNumSteps(), listed[i].steps);
        EXPECT_EQ (p->getCurrentValueAsText(), listed[i].text);
    }
    EXPECT_EQ (params[(int) std::size (listed)]->getName (100), "Bypass");
}
