#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// v with exactly `decimals` digits after the point, rounded half away from zero on the exact
// binary value (12.25 -> "12.3", where printf gives "12.2"). A negative value keeps its minus
// sign when it rounds to zero ("-0.0"). Non-finite values print as printf prints them.
juce::String fixedDecimals (double v, int decimals);
} // namespace kd
