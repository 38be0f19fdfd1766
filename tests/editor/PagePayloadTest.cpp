/*
 * Checks that PagePayload's typed readers take a property only when it holds their own JSON type,
 * fall back to the caller's default otherwise, and clamp out-of-range numbers into the int range.
 */
#include "editor/bridge/PagePayload.h"

#include <gtest/gtest.h>

#include <limits>

// What each reader makes of each kind of property; the fallbacks are 7, 0.5, "dflt" and true.
TEST (PagePayload, ReadsOnlyItsOwnTypeAndClampsInts)
{
    // The string "5" is not parsed as a number, and true or false are not read as 1 or 0; only
    // flag reads booleans.
    const auto payload = juce::JSON::parse (R"({"nul": null, "text": "5", "yes": true, "no": false,
        "int": 42, "neg": -3, "dbl": 2.75, "big": 1e300, "small": -1e300})");
    const kd::PagePayload p (payload);

    struct Case
    {
        const char* name;
        int integer;
        double number;
        const char* text;
        bool flag;
    };
    // The reader must pin 1e300 and -1e300 to these ends rather than wrap, and it turns 2.75 into
    // 2.
    constexpr int maxInt = std::numeric_limits<int>::max(), minInt = std::numeric_limits<int>::min();
    const Case cases[] = {
        { "missing", 7, 0.5, "dflt", true },
        { "nul", 7, 0.5, "dflt", true },
        { "text", 7, 0.5, "5", true },
        { "yes", 7, 0.5, "dflt", true },
        { "no", 7, 0.5, "dflt", false },
        { "int", 42, 42.0, "dflt", true },
        { "neg", -3, -3.0, "dflt", true },
        { "dbl", 2, 2.75, "dflt", true },
        { "big", maxInt, 1e300, "dflt", true },
        { "small", minInt, -1e300, "dflt", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (p.integer (c.name, 7), c.integer);
        EXPECT_EQ (p.number (c.name, 0.5), c.number);
        EXPECT_EQ (p.text (c.name, "dflt"), c.text);
        EXPECT_EQ (p.flag (c.name, true), c.flag);
    }
}

TEST (PagePayload, APayloadThatIsNoObjectReadsAsDefaults)
{
    // Null, a string, a number and an array all count as a payload that is not an object. Every
    // read must return its default, including the one-argument defaults "" and false.
    for (const auto& v : { juce::var(), juce::var ("text"), juce::var (3), juce::JSON::parse ("[1, 2]") })
    {
        const kd::PagePayload p (v);
        EXPECT_EQ (p.integer ("id", -1), -1);
        EXPECT_EQ (p.text ("id"), "");
        EXPECT_FALSE (p.flag ("on"));
    }
}
