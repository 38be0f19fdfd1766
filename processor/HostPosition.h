#pragma once

#include <optional>

namespace kd
{
// Follows the host's play position from block to block in DAW mode. A block starts where the
// previous one ended, so the position is expected to have moved by the previous block's length;
// hosts vary block sizes freely, and this block's length would report false jumps.
class HostPosition
{
public:
    // The host time (s) at the start of a block of numSamples at rate while rolling. Returns the
    // jump (s) when the host moved more than 0.05 s from where it was expected.
    std::optional<double> follow (double hostTime, int numSamples, double rate);

    // No rolling host time this block: the next one starts afresh.
    void lose() { valid = false; }

private:
    double lastTime = 0.0;
    int lastLength = 0;
    bool valid = false;
};
} // namespace kd
