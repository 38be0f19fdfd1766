#include "Hysteresis.h"

#include "JilesAthertonLanes.h"

namespace kd::tape
{
namespace
{
using Step4 = void (*) (const HysteresisConstants&, double*, const double*, const double*) noexcept;

// Chosen once, when the library loads.
const Step4 step4 = detail::hasAvx2() ? detail::hysteresisStep4Avx2 : detail::hysteresisStep4Sse2;
} // namespace

void hysteresisStep4 (const HysteresisConstants& k, double* m, const double* hPrev, const double* hNew) noexcept
{
    step4 (k, m, hPrev, hNew);
}

namespace detail
{
void hysteresisStep4Sse2 (const HysteresisConstants& k, double* m, const double* hPrev, const double* hNew) noexcept
{
    using Pack = LanePack<2, 2>;
    JilesAthertonLanes<2, 2> (k).step (Pack::load (m), Pack::load (hPrev), Pack::load (hNew)).store (m);
}

bool hasAvx2() noexcept
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}
} // namespace detail
} // namespace kd::tape
