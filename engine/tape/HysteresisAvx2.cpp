// Compiled with AVX2 enabled (see engine/CMakeLists.txt) and called only where the processor
// has it. Nothing here may use an inline function that other translation units share: the
// linker could hand them this file's AVX2 copy.

#include "JilesAthertonLanes.h"

namespace kd::tape::detail
{
constexpr int kAvx2 = 2;

void hysteresisStepsAvx2 (const HysteresisConstants& k, double* m, double* h, const double* fields, double* trace,
                          int steps) noexcept
{
    JilesAthertonLanes<4, 1, kAvx2> (k).run (m, h, fields, trace, steps);
}

// Two lanes in the AVX encoding: the mono channel's form, shorter than four lanes of which
// two would only repeat the reference.
void hysteresisStepsTwoAvx2 (const HysteresisConstants& k, double* m, double* h, const double* fields, double* trace,
                             int steps) noexcept
{
    JilesAthertonLanes<2, 1, kAvx2> (k).run (m, h, fields, trace, steps);
}
} // namespace kd::tape::detail
