/*
 * Runs one reproduce path per sample. process turns the incoming print value into a speed-scaled
 * derivative, then passes it through a leaky integrator, a DC blocker, the head losses and the EQ,
 * and finally two cascaded one-pole lowpasses. prepare must run before process so that every step
 * and coefficient matches the rate. align and adoptAlignment then keep the integrator step in line
 * with the corner the EQ chose.
 */
#include "ReproChain.h"

#include "ExactlyEqual.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kd::tape
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr double kDcBlockHz = 18.0;
} // namespace

double ReproChain::outputCorner (double sampleRate)
{
    // Scales the corner with the rate and clamps it. At 48 kHz this gives 19 kHz. At 96 kHz it
    // gives 38 kHz, which is clamped to 28 kHz. At 44.1 kHz it gives about 17.5 kHz, which is
    // raised to 19 kHz.
    return std::clamp (sampleRate * 19000.0 / 48000.0, 19000.0, 28000.0);
}

void ReproChain::prepare (double sampleRate)
{
    rate = sampleRate;
    head.prepare (sampleRate);
    eq.setRate (sampleRate);
    // Uses whatever integrator corner is held now, which may be one that an earlier alignment
    // chose.
    integratorStep = twoPi * integratorHz / sampleRate;
    dcStep = twoPi * kDcBlockHz / sampleRate;
    outCoeff = 1.0 - std::exp (-twoPi * outputCorner (sampleRate) / sampleRate);
    reset();
}

void ReproChain::reset()
{
    head.reset();
    eq.clear();
    integrator = dcBlock = out1 = out2 = previous = 0.0;
}

void ReproChain::align (TapeEQ::Curve curve, double ips, double fitLimit, const ReaderResponse& reader)
{
    eq.align (curve, ips, head.geometry, fitLimit, reader);
    followIntegrator();
}

void ReproChain::adoptAlignment (const TapeEQ& aligned)
{
    eq.adopt (aligned);
    followIntegrator();
}

void ReproChain::followIntegrator()
{
    if (! exactlyEqual (eq.integratorHz, integratorHz))
    {
        integratorHz = eq.integratorHz;
        integratorStep = twoPi * integratorHz / rate;
    }
}

double ReproChain::process (double x, double speed, double speedRatio, double ms)
{
    const double u = (x - previous) * rate / (ms * twoPi * 1000.0) * speedRatio;
    previous = x;

    // Leaky integrator, unity gain at 1 kHz above its corner.
    integrator += integratorStep * (u - integrator);
    double y = integrator * 1000.0 / integratorHz;

    dcBlock += dcStep * (y - dcBlock);
    y -= dcBlock;

    y = eq.process (head.process (y, speed));

    out1 += outCoeff * (y - out1);
    out2 += outCoeff * (out1 - out2);
    return out2;
}

double ReproChain::playWet (double x, double v, double c, double ms)
{
    const double ratio = v / c;
    // The level follows v / c, held between 0 and 1.2. A tape at twice the print speed plays at
    // 1.2 and a stopped tape plays at 0.
    return process (x, v, ratio, ms) * kLevel * std::clamp (ratio, 0.0, 1.2);
}

double ReproChain::playDryTape (double x, double ips, double ms)
{
    // The ratio is 1 at or above kMinSpeed and falls below it; for example, 0.02 ips gives 0.4.
    // This matches the speed floor that ReproHead applies.
    return process (x, ips, ips / std::max (ips, ReproHead::kMinSpeed), ms) * kLevel;
}
} // namespace kd::tape
