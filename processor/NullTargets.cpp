/*
 * Derives the park and offset at which the wet lines up with the dry, and the delay the display
 * shows, both from one sweep law applied to the parameter record.
 */
#include "NullTargets.h"

#include <algorithm>
#include <cmath>

namespace kd
{
namespace
{
    // 1200 ms, doubled by X2 and again by Memory: up to 4800 ms.
    double rangeMs (const ChainEngine::Params& p) { return (p.x2 ? 2400.0 : 1200.0) * (p.memory ? 2.0 : 1.0); }

    // The sweep law without its modulator term: park moved by MANUAL, as far as DEPTH leaves it.
    double sweptParkMs (const ChainEngine::Params& p, double* depthShare = nullptr)
    {
        const double d = p.depth >= 0.0 ? std::min (p.depth, 10.0) / 10.0 : 0.0;
        const double s = std::clamp (p.sweep, -1.0, 1.0);
        if (depthShare != nullptr)
            *depthShare = d;
        // E.g. sweep 1 with depth 0 multiplies park by the square root of 3.
        return std::clamp (p.park, 0.1, rangeMs (p)) * std::pow (3.0, (1.0 - d) * s / 2.0);
    }
} // namespace

NullTargets nullTargetsFor (const ChainEngine::Params& p)
{
    const double gapTime = ((p.audioHeadRepro ? p.headGap : 0.0) - (p.codeHeadRepro ? p.headGap : 0.0))
                         / std::max (p.ips, 0.05);
    const double offMs = 1000.0 * (gapTime - p.offset);
    const double parkMs = std::clamp (p.park, 0.1, 4800.0);

    double swept = std::clamp (sweptParkMs (p), 0.1, rangeMs (p));
    // std::clamp passes a NaN through, so a NaN control is caught here.
    if (std::isnan (swept))
        swept = 0.1;
    const double ratio = swept / parkMs;

    // Scales the null for the swept park: a ratio of 2 halves the park target.
    if (ratio > 1e-6)
        return { offMs / ratio, 1000.0 * gapTime - 100.0 * ratio };
    return { offMs, 1000.0 * gapTime - 100.0 };
}

double sweepLawDelayMs (const ChainEngine::Params& p, double modulator)
{
    double d = 0.0;
    const double base = sweptParkMs (p, &d);
    const double v = base * (1.0 + (5.0 / 6.0) * d * std::clamp (modulator, -1.0, 1.0));
    if (! (v >= 0.1))
        return 0.1;
    return std::min (rangeMs (p), v);
}
} // namespace kd
