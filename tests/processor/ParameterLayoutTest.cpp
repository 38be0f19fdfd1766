/*
 * Freezes the processor's parameter layout: order, ids, kinds, ranges, skews, choice texts and
 * defaults. The rows table lists every parameter in host order, built by three helpers, one per
 * kind. The single test walks getParameters() alongside the table, so an added, removed or
 * reordered parameter fails at the count or at the id check. A number's skew is checked
 * indirectly, by where a host value of one half lands.
 */
#include "processor/ChainProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
enum class Kind
{
    toggle,
    choice,
    number
};

// One row per parameter in host order. For a number: min, max, interval, skew and default in real
// units; for a choice its texts; for a toggle only the default (0 or 1).
struct Row
{
    const char* id;
    Kind kind;
    float min, max, interval, skew, defaultValue;
    juce::StringArray choices {};
};

// Toggles carry a 0 to 1 range only to fill the row; the test checks just their type and default.
Row toggle (const char* id, bool on) { return { id, Kind::toggle, 0, 1, 1, 1, on ? 1.0f : 0.0f }; }
Row choice (const char* id, juce::StringArray texts, int index)
{
    // A choice's real value is its index, so the range runs from 0 to the count less one; four
    // stocks give 0 to 3.
    return { id, Kind::choice, 0, (float) texts.size() - 1, 1, 1, (float) index, texts };
}
Row number (const char* id, float min, float max, float interval, float skew, float defaultValue)
{
    return { id, Kind::number, min, max, interval, skew, defaultValue };
}

// Order matters: row i is compared with host parameter i, and the table holds 50 rows.
const Row rows[] = {
    toggle ("drytape", false),
    toggle ("live", false),
    toggle ("autochase", true),
    toggle ("autozero", true),
    number ("servo", 0.05f, 6.0f, 0, 0.4f, 1.2f),
    number ("range", 0.05f, 1.0f, 0, 0.6f, 0.55f),
    number ("wow", 0, 1, 0, 1, 0),
    number ("flutter", 0, 1, 0, 1, 0),
    number ("scrape", 0, 1, 0, 1, 0),
    choice ("stock", { "456", "900", "GP9", "250" }, 0),
    choice ("eqCurve", { "NAB", "CCIR" }, 0),
    number ("bias", 0, 1, 0, 1, 0.55f),
    number ("drive", 0.2f, 3.0f, 0, 0.5f, 1.0f),
    number ("noise", 0, 1, 0, 1, 0),
    number ("mix", 0, 1, 0, 1, 0.5f),
    toggle ("ready", true),
    toggle ("headL", true),
    toggle ("headR", true),
    toggle ("headTC", false),
    choice ("ips", { "7.5 ips", "15 ips", "30 ips" }, 1),
    toggle ("x2", false),
    toggle ("memory", false),
    number ("level", 0, 1, 0, 1, 1),
    number ("regen", 0, 0.9f, 0, 1, 0),
    toggle ("hicut", false),
    toggle ("fbinv", false),
    toggle ("dlyinv", false),
    number ("outmix", 0, 1, 0, 1, 1),
    toggle ("rpt", false),
    choice ("clknum", { "1", "3", "5", "7", "9" }, 0),
    choice ("clkden", { "1", "2", "4", "16", "32", "64" }, 0),
    toggle ("clkmode", false),
    number ("park", 0.5f, 1200.0f, 0, 0.25f, 93.75f),
    number ("sweep", -1, 1, 0, 1, 0),
    number ("lfoDepth", 0, 10, 0, 1, 0),
    number ("waveform", 0, 1, 0, 1, 0),
    number ("lfoRate", 0.1f, 10.0f, 0, 0.4f, 0.5f),
    toggle ("power", true),
    choice ("chase", { "FAST", "NORM", "SLOW" }, 1),
    number ("offset", -500, 500, 0, 1, 0),
    number ("lockWin", 1, 75, 1, 1, 40),
    toggle ("tstop", false),
    number ("thumb", 0, 1, 0, 1, 0),
    toggle ("envinv", true),
    toggle ("invert", false),
    choice ("tcsrc", { "DAW", "GEN", "TAPE" }, 0),
    number ("parka", 0.5f, 1200.0f, 0, 0.25f, 93.75f),
    number ("parkb", 0.5f, 1200.0f, 0, 0.25f, 93.75f),
    number ("vspd", 0, 100, 0, 1, 100),
    number ("thumbhard", 0, 1, 0, 1, 0),
};

void expectNear (float actual, float expected, const char* what)
{
    // Relative tolerance for skewed round trips: 2e-6 for values up to 1, and about 1.9e-4 for
    // park's 93.75.
    EXPECT_NEAR (actual, expected, 2e-6f * std::max (1.0f, std::abs (expected))) << what;
}
} // namespace

// Ranges and skews bind host automation and the page's controls; defaults are what a state
// without a parameter gives it. A host value of one half lands at min + (max - min) * 0.5^(1/skew).
TEST (ParameterLayout, EachParameterHasItsKindRangeSkewAndDefault)
{
    ChainProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stops here on a count mismatch, because the index walk below would otherwise run past one of
    // the lists.
    ASSERT_EQ (parameters.size(), (int) std::size (rows));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->paramID, row.id);
        // Every parameter carries version hint 1.
        EXPECT_EQ (p->getVersionHint(), 1);
        // The default is compared in real units, after mapping the host default back through the
        // range.
        expectNear (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, "default");

        switch (row.kind)
        {
            case Kind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
                break;
            case Kind::choice:
                ASSERT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr);
                EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (p)->choices, row.choices);
                break;
            case Kind::number:
            {
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
                const auto& range = p->getNormalisableRange();
                expectNear (range.start, row.min, "min");
                expectNear (range.end, row.max, "max");
                EXPECT_EQ (range.interval, row.interval);
                EXPECT_FALSE (range.symmetricSkew);
                // Worked for park: 0.5 + 1199.5 × 0.5^(1/0.25) = 0.5 + 1199.5 × 0.0625 = 75.46875
                // ms.
                const float half = row.min + (row.max - row.min) * std::pow (0.5f, 1.0f / row.skew);
                // Only lockWin has a step here: its half is 1 + 74 × 0.5 = 38, and snapping
                // round(37/1) × 1 keeps 38.
                const float snapped = row.interval > 0 ? row.min + std::round ((half - row.min) / row.interval) * row.interval : half;
                expectNear (p->convertFrom0to1 (0.5f), snapped, "value at one half");
                break;
            }
        }
    }
}
