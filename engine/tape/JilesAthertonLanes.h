#pragma once

#include "LanePack.h"
#include "Magnetics.h"

namespace kd::tape
{
// Jiles-Atherton record steps for 2 K magnetisations side by side. Every lane runs the very
// same operations, so a channel and the bias-only reference fed the same field stay
// bit-identical, in whichever lane or pack size they sit.
template <std::size_t K>
class JilesAthertonLanes
{
public:
    using Pack = LanePack<K>;

    JilesAthertonLanes (const JilesAtherton& ja, double rate, double period) noexcept;

    // One fourth-order Runge-Kutta step per lane from field hPrev to hNew (A/m), the stages
    // running ahead from hNew along the field's latest slope. A result that is not finite
    // becomes 0; results are clamped to 4 Ms.
    Pack step (const Pack& m, const Pack& hPrev, const Pack& hNew) const noexcept;

private:
    struct Increment
    {
        Pack full, half;
    };

    KD_LANES_INLINE Increment slope (const Pack& m, const Pack& hOverA, const BitPack<K>& rising,
                                     const Pack& change) const noexcept;

    double ms_, invA_, alphaOverA_, msOverA_, alpha_, c_, kc_, ca_, rate_, period_;
};

extern template class JilesAthertonLanes<1>;
extern template class JilesAthertonLanes<2>;
} // namespace kd::tape
