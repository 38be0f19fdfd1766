#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace kd
{
// The value as a finite number, or nothing: text must be a whole decimal number (blanks around
// it allowed), so "12abc", "nan" and "inf" give nothing where the framework would read 12, NaN
// or infinity.
std::optional<double> finiteNumber (const juce::var& value);
} // namespace kd
