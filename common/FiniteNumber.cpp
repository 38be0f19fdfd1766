/*
 * Reads a var as a finite double: whole decimal text, or an int, double or bool; anything else
 * gives nothing.
 */
#include "FiniteNumber.h"

#include <charconv>
#include <cmath>

namespace kd
{
std::optional<double> finiteNumber (const juce::var& value)
{
    double number = 0.0;
    if (value.isString())
    {
        const auto text = value.toString().trim();
        const auto* begin = text.toRawUTF8();
        const auto* end = begin + text.getNumBytesAsUTF8();
        // from_chars takes a minus but not a plus, so a plus is skipped.
        if (begin != end && *begin == '+')
            ++begin;
        const auto [stop, error] = std::from_chars (begin, end, number);
        if (error != std::errc() || stop != end)
            return std::nullopt;
    }
    else if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        number = (double) value;
    }
    else
    {
        return std::nullopt;
    }
    // from_chars reads "inf" and "nan"; they end here.
    if (! std::isfinite (number))
        return std::nullopt;
    return number;
}
} // namespace kd
