/*
 * Sends the public hysteresis step calls to an SSE2 or AVX2 kernel through function pointers set
 * once during static initialisation. The SSE2 kernels here run four lanes as two 2-wide vectors,
 * or two lanes as one.
 */
#include "Hysteresis.h"

#include "JilesAthertonLanes.h"

namespace kd::tape
{
namespace
{
using Steps = void (*) (const HysteresisConstants&, double*, double*, const double*, double*, int) noexcept;

// Chosen once, when the library loads.
const Steps steps4 = detail::hasAvx2() ? detail::hysteresisStepsAvx2 : detail::hysteresisStepsSse2;
const Steps steps2 = detail::hasAvx2() ? detail::hysteresisStepsTwoAvx2 : detail::hysteresisStepsTwoSse2;
} // namespace

void hysteresisSteps (const HysteresisConstants& k, double* m, double* h, const double* fields, double* trace,
                      int steps) noexcept
{
    steps4 (k, m, h, fields, trace, steps);
}

void hysteresisStepsTwo (const HysteresisConstants& k, double* m, double* h, const double* fields, double* trace,
                         int steps) noexcept
{
    steps2 (k, m, h, fields, trace, steps);
}

namespace detail
{
// The value only tags instantiations, keeping these copies distinct from the AVX2 unit's copies of
// the same lane shape.
constexpr int kSse2 = 1;

void hysteresisStepsSse2 (const HysteresisConstants& k, double* m, double* h, const double* fields, double* trace,
                          int steps) noexcept
{
    JilesAthertonLanes<2, 2, kSse2> (k).run (m, h, fields, trace, steps);
}

void hysteresisStepsTwoSse2 (const HysteresisConstants& k, double* m, double* h, const double* fields, double* trace,
                             int steps) noexcept
{
    JilesAthertonLanes<2, 1, kSse2> (k).run (m, h, fields, trace, steps);
}

bool hasAvx2() noexcept
{
#if defined(__x86_64__)
    // The processor data is set up first, since this runs while static pointers initialise,
    // possibly before the runtime has done so.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}
} // namespace detail
} // namespace kd::tape
