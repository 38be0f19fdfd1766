/*
 * Gives typed reads of a page payload's properties by name. Each read checks the var's type before
 * converting and otherwise returns the caller's fallback.
 */
#include "PagePayload.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kd
{
namespace
{
    // Int, int64 and double count as numbers; a bool or a numeric string does not.
    bool isNumber (const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); }
}

juce::String PagePayload::text (const juce::Identifier& name, const juce::String& fallback) const
{
    const auto& v = payload[name];
    return v.isString() ? v.toString() : fallback;
}

bool PagePayload::flag (const juce::Identifier& name, bool fallback) const
{
    const auto& v = payload[name];
    return v.isBool() ? static_cast<bool> (v) : fallback;
}

double PagePayload::number (const juce::Identifier& name, double fallback) const
{
    const auto& v = payload[name];
    return isNumber (v) ? static_cast<double> (v) : fallback;
}

int PagePayload::integer (const juce::Identifier& name, int fallback) const
{
    const auto& v = payload[name];
    if (! isNumber (v))
        return fallback;
    const auto d = static_cast<double> (v);
    // A NaN would pass through clamp and make the cast undefined, so it reads as the fallback.
    if (std::isnan (d))
        return fallback;
    constexpr auto lo = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto hi = static_cast<double> (std::numeric_limits<int>::max());
    // Clamping first keeps the cast defined: 3e10 becomes 2147483647, and -2.7 truncates to -2.
    return static_cast<int> (std::clamp (d, lo, hi));
}
juce::var PagePayload::object (const juce::Identifier& name) const
{
    const auto& v = payload[name];
    return v.getDynamicObject() != nullptr ? v : juce::var(); // not an array, which isObject() also takes
}
} // namespace kd
