/*
 * Detects host jumps by checking that each rolling block starts where the previous block ended.
 */
#include "HostPosition.h"

#include <cmath>

namespace kd
{
std::optional<double> HostPosition::follow (double hostTime, int numSamples, double rate)
{
    std::optional<double> jump;
    if (valid)
    {
        // E.g. 512 samples at 48 kHz: expected about 10.7 ms later.
        const double expected = lastTime + lastLength / rate;
        if (std::abs (hostTime - expected) > 0.05)
            jump = hostTime - expected;
    }
    lastTime = hostTime;
    lastLength = numSamples;
    valid = true;
    return jump;
}
} // namespace kd
