/*
 * Adds lowpassed white noise to the wet sample, scaled by a small floor plus the signal's
 * magnitude. The bandwidth is 3 kHz plus 260 Hz per ips.
 */
#include "TapeHiss.h"

#include <algorithm>
#include <cmath>

namespace kd::tape
{
double TapeHiss::process (double wet, double amount, double speed)
{
    if (! (amount > 0.0))
        return wet;
    const double white = random.next();
    const double hz = std::max (std::min (0.48 * lowpass.rate, 3000.0 + 260.0 * speed), 20.0);
    const double h = lowpass.process (white, hz);
    return wet + amount * h * (0.55 * std::abs (wet) + 4e-5);
}
} // namespace kd::tape
