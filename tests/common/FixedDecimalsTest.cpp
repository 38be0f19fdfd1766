#include "common/FixedDecimals.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct Case
{
    double value;
    int decimals;
    const char* text;
};

const Case cases[] = {
    { 1.2, 2, "1.20" },
    { 12.25, 1, "12.3" },      // exact tie: away from zero, where printf gives 12.2
    { -12.25, 1, "-12.3" },
    { 0.125, 2, "0.13" },
    { 2.5, 0, "3" },
    { -0.5, 0, "-1" },
    { 9.995, 2, "9.99" },      // the double lies just below the tie
    { 0.375, 2, "0.38" },
    { 9.96, 1, "10.0" },       // carry into a new digit
    { 999.95, 1, "1000.0" },   // the double lies just above the tie
    { -0.04, 1, "-0.0" },      // negative rounding to zero keeps its sign
    { -0.0, 1, "-0.0" },
    { 0.0, 2, "0.00" },
    { 1e-300, 2, "0.00" },
    { 123456789.5, 0, "123456790" },
    { 1e20, 1, "100000000000000000000.0" },
    { 5e-324, 3, "0.000" },
};
} // namespace

TEST (FixedDecimals, RoundsHalfAwayFromZeroOnTheExactValue)
{
    for (const auto& c : cases)
        EXPECT_EQ (kd::fixedDecimals (c.value, c.decimals), juce::String (c.text)) << c.value << " with " << c.decimals;
}

TEST (FixedDecimals, PrintsNonFiniteValuesAsPrintfDoes)
{
    EXPECT_EQ (kd::fixedDecimals (std::numeric_limits<double>::infinity(), 2), "inf");
    EXPECT_EQ (kd::fixedDecimals (-std::numeric_limits<double>::infinity(), 2), "-inf");
    EXPECT_EQ (kd::fixedDecimals (std::numeric_limits<double>::quiet_NaN(), 2), "nan");
}
