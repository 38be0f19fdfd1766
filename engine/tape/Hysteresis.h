#pragma once

#include "Magnetics.h"

namespace kd::tape
{
// What one record step of the Jiles-Atherton hysteresis needs, formed once per sample.
struct HysteresisConstants
{
    double ms, invA, alphaOverA, msOverA, alpha, c, invOneMinusC, alphaOverOneMinusC, kc, ca, caMsOverA, fourCaMsOverA;
    double expansionReach;
    double rate, period; // record-side rate and its period

    HysteresisConstants (const JilesAtherton& ja, double recordRate, double recordPeriod) noexcept
        : ms (ja.ms),
          invA (1.0 / ja.a),
          alphaOverA (ja.alpha / ja.a),
          msOverA (ja.ms / ja.a),
          alpha (ja.alpha),
          c (ja.c),
          invOneMinusC (1.0 / (1.0 - ja.c)),
          alphaOverOneMinusC (ja.alpha * invOneMinusC),
          kc ((1.0 - ja.c) * ja.k),
          ca (ja.c * ja.alpha),
          caMsOverA (ca * msOverA),
          fourCaMsOverA (4.0 * caMsOverA),
          expansionReach (0.02 / alphaOverA),
          rate (recordRate),
          period (recordPeriod)
    {
    }
};

// Record steps for four independent magnetisations side by side: in every step i, m[l] moves
// from field h[l] to fields[4 i + l] and is written to trace[4 i + l]; h is left at the last
// field. Every lane runs the same operations whatever the instruction set, so a channel and
// the bias-only reference fed the same field stay bit-identical, a mono channel equals either
// channel of a pair, and results do not depend on the machine.
void hysteresisSteps (const HysteresisConstants& k, double* m, double* h, const double* fields, double* trace,
                      int steps) noexcept;

// The same for two magnetisations (a mono channel and its bias-only reference): fields and
// trace hold two values per step. Each lane gives the bits it gives in the four-lane form.
void hysteresisStepsTwo (const HysteresisConstants& k, double* m, double* h, const double* fields, double* trace,
                         int steps) noexcept;

namespace detail
{
// The steps as SSE2 (any x86-64) and as AVX2; hysteresisSteps takes the AVX2 form where the
// processor has it.
void hysteresisStepsSse2 (const HysteresisConstants& k, double* m, double* h, const double* fields, double* trace,
                          int steps) noexcept;
void hysteresisStepsAvx2 (const HysteresisConstants& k, double* m, double* h, const double* fields, double* trace,
                          int steps) noexcept;
void hysteresisStepsTwoSse2 (const HysteresisConstants& k, double* m, double* h, const double* fields, double* trace,
                             int steps) noexcept;
void hysteresisStepsTwoAvx2 (const HysteresisConstants& k, double* m, double* h, const double* fields, double* trace,
                             int steps) noexcept;
bool hasAvx2() noexcept;
} // namespace detail
} // namespace kd::tape
