#pragma once

#include "Magnetics.h"

namespace kd::tape
{
// What one record step of the Jiles-Atherton hysteresis needs, formed once per sample.
struct HysteresisConstants
{
    double ms, invA, alphaOverA, msOverA, alpha, c, kc, ca, caMsOverA, fourCaMsOverA;
    double rate, period; // record-side rate and its period

    HysteresisConstants (const JilesAtherton& ja, double recordRate, double recordPeriod) noexcept
        : ms (ja.ms),
          invA (1.0 / ja.a),
          alphaOverA (ja.alpha / ja.a),
          msOverA (ja.ms / ja.a),
          alpha (ja.alpha),
          c (ja.c),
          kc ((1.0 - ja.c) * ja.k),
          ca (ja.c * ja.alpha),
          caMsOverA (ca * msOverA),
          fourCaMsOverA (4.0 * caMsOverA),
          rate (recordRate),
          period (recordPeriod)
    {
    }
};

// One record step for four independent magnetisations side by side: m[i] moves from field
// hPrev[i] to hNew[i]. Every lane runs the same operations whatever the instruction set, so a
// channel and the bias-only reference fed the same field stay bit-identical, a mono channel
// equals either channel of a pair, and results do not depend on the machine.
void hysteresisStep4 (const HysteresisConstants& k, double* m, const double* hPrev, const double* hNew) noexcept;

namespace detail
{
// The four-lane step as SSE2 (any x86-64) and as AVX2; hysteresisStep4 takes the AVX2 one
// where the processor has it.
void hysteresisStep4Sse2 (const HysteresisConstants& k, double* m, const double* hPrev, const double* hNew) noexcept;
void hysteresisStep4Avx2 (const HysteresisConstants& k, double* m, const double* hPrev, const double* hNew) noexcept;
bool hasAvx2() noexcept;
} // namespace detail
} // namespace kd::tape
