// Compiled with AVX2 enabled (see engine/CMakeLists.txt) and called only where the processor
// has it. Nothing here may use an inline function that other translation units share: the
// linker could hand them this file's AVX2 copy.

#include "JilesAthertonLanes.h"

namespace kd::tape::detail
{
void hysteresisStep4Avx2 (const HysteresisConstants& k, double* m, const double* hPrev, const double* hNew) noexcept
{
    using Pack = LanePack<4, 1>;
    JilesAthertonLanes<4, 1> (k).step (Pack::load (m), Pack::load (hPrev), Pack::load (hNew)).store (m);
}
} // namespace kd::tape::detail
