/*
 * Computes the latency the host is told, in seconds, rounded up to whole samples.
 */
#include "Latency.h"

#include <algorithm>
#include <cmath>

namespace kd
{
double latencySeconds (const ChainEngine::Params& p, double sampleRate)
{
    const double c = p.live ? 0.02 : p.headGap / std::max (p.ips, 0.05) + 0.03;
    return std::ceil (sampleRate * c) / sampleRate;
}
} // namespace kd
