/*
 * Checks kd::valuetext, which turns a real value into display text by a Rule and reads typed text
 * back, against one shared table. Format is compared with each row's text, and parse of that text
 * is compared with typedBack. ChainProcessor's parameters are then checked to show these texts and
 * to clamp or snap what is typed.
 */
#include "processor/ChainProcessor.h"
#include "processor/ValueTexts.h"

#include <gtest/gtest.h>

using kd::valuetext::Rule;

namespace
{
// Each row: a real value, the text shown for it, and the value the same text gives when typed.
struct Case
{
    Rule rule;
    float value;
    const char* text;
    // typedBack differs from value where the text rounds: 0.125 shown as 0.13 s reads back as
    // 0.13.
    float typedBack;
};

// bendPercent shows (value - 0.05) / 0.95, so 0.55 gives 52.6, shown as 53 %, and 53 reads back as
// 0.05 + 0.53 * 0.95 = 0.5535. feedbackPercent shows value / 0.9, so 0.1108281 shows as 12 % and
// reads back as 0.108. decibels shows 20 log10 of the level: 0.2 gives -14.0 dB, and the floor is
// -100 dB, which reads back as 1e-5. Ties round away from zero, as in 0.125 s, 12.125 ms and
// -193.75 ms.
const Case cases[] = {
    { Rule::seconds, 1.2f, "1.20 s", 1.2f },
    { Rule::seconds, 0.05f, "0.05 s", 0.05f },
    { Rule::seconds, 6.0f, "6.00 s", 6.0f },
    { Rule::seconds, 0.125f, "0.13 s", 0.13f },              // tie

    { Rule::bendPercent, 0.55f, "53 %", 0.5535f },
    { Rule::bendPercent, 0.05f, "0 %", 0.05f },
    { Rule::bendPercent, 1.0f, "100 %", 1.0f },

    { Rule::percent, 0.496f, "49.6 %", 0.496f },
    { Rule::percent, 0.0f, "0 %", 0.0f },
    { Rule::percent, 1.0f, "100 %", 1.0f },
    { Rule::percent, 1.0f / 3.0f, "33.3333 %", 0.333333f },  // six significant digits
    { Rule::percent, 1e-7f, "1e-05 %", 1e-7f },

    { Rule::decibels, 1.0f, "0.0 dB", 1.0f },
    { Rule::decibels, 0.99999994f, "-0.0 dB", 1.0f },       // a tiny negative level keeps its sign
    { Rule::decibels, 0.2f, "-14.0 dB", 0.19952623f },
    { Rule::decibels, 3.0f, "9.5 dB", 2.9853826f },
    { Rule::decibels, 0.0f, "-100.0 dB", 1e-5f },
    { Rule::decibels, -1.0f, "-100.0 dB", 1e-5f },
    { Rule::decibels, 1e-6f, "-100.0 dB", 1e-5f },          // never below -100

    { Rule::feedbackPercent, 0.45f, "50 %", 0.45f },
    { Rule::feedbackPercent, 0.0f, "0 %", 0.0f },
    { Rule::feedbackPercent, 0.9f, "100 %", 0.9f },
    { Rule::feedbackPercent, 0.1108281f, "12 %", 0.108f },

    { Rule::delayMs, 93.75f, "93.75 ms", 93.75f },
    { Rule::delayMs, 93.75002f, "93.75 ms", 93.75f },
    { Rule::delayMs, 0.5f, "0.50 ms", 0.5f },
    { Rule::delayMs, 12.125f, "12.13 ms", 12.13f },         // tie
    { Rule::delayMs, 99.99f, "99.99 ms", 99.99f },
    { Rule::delayMs, 100.0f, "100 ms", 100.0f },             // general format from 100 on
    { Rule::delayMs, 123.456f, "123.456 ms", 123.456f },
    { Rule::delayMs, 250.0f, "250 ms", 250.0f },
    { Rule::delayMs, 1200.0f, "1200 ms", 1200.0f },

    { Rule::waveform, 0.0f, "Sine", 0.0f },
    { Rule::waveform, 0.0599f, "Sine", 0.0f },
    { Rule::waveform, 0.06f, "0.06", 0.06f },                // boundaries compare in single precision
    { Rule::waveform, 0.125f, "0.13", 0.13f },
    { Rule::waveform, 0.44f, "0.44", 0.44f },
    { Rule::waveform, 0.45f, "Env", 0.5f },
    { Rule::waveform, 0.5f, "Env", 0.5f },
    { Rule::waveform, 0.55f, "Env", 0.5f },
    { Rule::waveform, 0.56f, "0.56", 0.56f },
    { Rule::waveform, 0.94f, "0.94", 0.94f },
    { Rule::waveform, 0.9401f, "Square", 1.0f },
    { Rule::waveform, 1.0f, "Square", 1.0f },

    { Rule::hertz, 0.5f, "0.50 Hz", 0.5f },
    { Rule::hertz, 0.1f, "0.10 Hz", 0.1f },
    { Rule::hertz, 10.0f, "10.00 Hz", 10.0f },
    { Rule::hertz, 0.375f, "0.38 Hz", 0.38f },               // tie

    { Rule::offsetMs, -193.75f, "-193.8 ms", -193.8f },      // negative tie
    { Rule::offsetMs, 12.25f, "12.3 ms", 12.3f },
    { Rule::offsetMs, 0.0f, "0.0 ms", 0.0f },
    { Rule::offsetMs, -0.04f, "-0.0 ms", 0.0f },
    { Rule::offsetMs, -500.0f, "-500.0 ms", -500.0f },
    { Rule::offsetMs, 500.0f, "500.0 ms", 500.0f },

    { Rule::subframes, 40.0f, "40 sf", 40.0f },
    { Rule::subframes, 1.0f, "1 sf", 1.0f },
    { Rule::subframes, 75.0f, "75 sf", 75.0f },
    { Rule::subframes, 39.9f, "39 sf", 39.0f },              // truncated, not rounded

    { Rule::variSpeedPercent, 85.0f, "85 %", 85.0f },
    { Rule::variSpeedPercent, 84.5f, "85 %", 85.0f },        // tie
    { Rule::variSpeedPercent, 99.4f, "99 %", 99.0f },
    { Rule::variSpeedPercent, 0.0f, "0 %", 0.0f },
    { Rule::variSpeedPercent, 100.0f, "100 %", 100.0f },
};
} // namespace

TEST (ValueTexts, FormatEachRule)
{
    // waveform shows Sine below 0.06, Env from 0.45 through 0.55, Square above 0.94, and two
    // decimals in between. delayMs uses two decimals below 100 and the general format from 100 on.
    // subframes truncate.
    for (const auto& c : cases)
        EXPECT_EQ (kd::valuetext::format (c.rule, c.value), juce::String (c.text)) << "rule " << (int) c.rule << ", value " << c.value;
}

TEST (ValueTexts, TypedTextReadsInTheShownUnit)
{
    // The tolerance is 1e-5 relative to typedBack, or 1e-5 absolute when typedBack is below 1 in
    // size.
    for (const auto& c : cases)
        EXPECT_NEAR (kd::valuetext::parse (c.rule, c.text), c.typedBack, 1e-5f * std::max (1.0f, std::abs (c.typedBack)))
            << "rule " << (int) c.rule << ", text " << c.text;

    // A bare number, other letter case and stray blanks read the same way.
    EXPECT_NEAR (kd::valuetext::parse (Rule::percent, " 25"), 0.25f, 1e-6f);
    // A bare -6 reads in decibels: 10^(-6/20) = 0.5011872.
    EXPECT_NEAR (kd::valuetext::parse (Rule::decibels, "-6"), 0.5011872f, 1e-6f);
    // Names read regardless of case and surrounding blanks, and square gives 1.
    EXPECT_EQ (kd::valuetext::parse (Rule::waveform, " square "), 1.0f);
}

// The rules reach the host through the layout: the examples as the parameters show them.
TEST (ValueTexts, ParametersShowTheirRule)
{
    ChainProcessor processor;
    // Each entry sets a real value through convertTo0to1 and compares getText with the expected
    // text. sweep, lfoDepth and thumb show a plain number with seven decimals, and stock, eqCurve,
    // chase, tcsrc, clkden and live show names.
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } shown[] = {
        { "servo", 1.2f, "1.20 s" },      { "range", 0.55f, "53 %" },      { "mix", 0.496f, "49.6 %" },
        { "wow", 0.25f, "25 %" },         { "flutter", 0.25f, "25 %" },    { "scrape", 0.25f, "25 %" },
        { "bias", 0.25f, "25 %" },        { "noise", 0.25f, "25 %" },      { "level", 0.25f, "25 %" },
        { "outmix", 0.25f, "25 %" },      { "drive", 3.0f, "9.5 dB" },     { "drive", 0.2f, "-14.0 dB" },
        { "drive", 1.0f, "-0.0 dB" }, // the skewed range gives back 0.99999994
        { "regen", 0.45f, "50 %" },       { "park", 93.75f, "93.75 ms" },  { "park", 250.0f, "250 ms" },
        { "parka", 250.0f, "250 ms" },    { "parkb", 99.99f, "99.99 ms" }, { "waveform", 0.5f, "Env" },
        { "lfoRate", 0.5f, "0.50 Hz" },   { "offset", -193.75f, "-193.8 ms" }, { "lockWin", 40.0f, "40 sf" },
        { "vspd", 85.0f, "85 %" },        { "sweep", -0.5f, "-0.5000000" }, { "lfoDepth", 2.5f, "2.5000000" },
        { "thumb", 0.25f, "0.2500000" },  { "thumbhard", 0.25f, "0.2500000" },
        { "stock", 2.0f, "GP9" },         { "eqCurve", 1.0f, "CCIR" },      { "chase", 0.0f, "FAST" },
        { "tcsrc", 2.0f, "TAPE" },        { "clkden", 5.0f, "64" },         { "live", 1.0f, "On" },
    };
    for (const auto& s : shown)
    {
        auto* p = processor.apvts.getParameter (s.id);
        ASSERT_NE (p, nullptr) << s.id;
        EXPECT_EQ (p->getText (p->convertTo0to1 (s.value), 0), juce::String (s.text)) << s.id;
    }
}

TEST (ValueTexts, TypedTextIsClampedAndSnappedByTheParameter)
{
    ChainProcessor processor;
    const auto typed = [&] (const char* id, const char* text)
    {
        auto* p = processor.apvts.getParameter (id);
        // The text goes through the parameter's own parsing and range, so the result is the real
        // value after clamping and snapping.
        return p->convertFrom0to1 (p->getValueForText (text));
    };
    // 50 in range's bend percent gives 0.05 + 0.5 * 0.95 = 0.525.
    EXPECT_NEAR (typed ("range", "50"), 0.525f, 1e-5f);
    EXPECT_FLOAT_EQ (typed ("range", "500 %"), 1.0f);
    // -40 dB is a level of 0.01, below drive's range, so it clamps to 0.2.
    EXPECT_FLOAT_EQ (typed ("drive", "-40 dB"), 0.2f);
    // -5 % clamps to mix's lower end, 0.
    EXPECT_FLOAT_EQ (typed ("mix", "-5 %"), 0.0f);
    EXPECT_FLOAT_EQ (typed ("sweep", "0.25"), 0.25f);

    // LOCK WIN holds whole subframes only: a host value between steps lands on the nearest one.
    auto* lockWin = processor.apvts.getParameter ("lockWin");
    lockWin->setValueNotifyingHost (lockWin->convertTo0to1 (12.4f));
    EXPECT_EQ (processor.apvts.getRawParameterValue ("lockWin")->load(), 12.0f);
    lockWin->setValueNotifyingHost (lockWin->convertTo0to1 (12.6f));
    EXPECT_EQ (processor.apvts.getRawParameterValue ("lockWin")->load(), 13.0f);
}
