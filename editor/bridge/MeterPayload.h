#pragma once

#include <juce_core/juce_core.h>

class ChainProcessor;

namespace kd
{
// kdMeters' readouts, in the page's order: ips, delay, err, lock, nullMs, liveMs, thumb, thumbHard,
// armed. One load of each atomic; numbers go as single precision, as the page shows them.
juce::var meterPayload (const ChainProcessor& processor);
} // namespace kd
