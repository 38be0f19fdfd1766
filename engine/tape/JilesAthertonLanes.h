#pragma once

// The Jiles-Atherton record step on packs of lanes. Header-only so that each instruction set's
// translation unit instantiates it for its own vector width (Hysteresis.h is the way in).

#include "Hysteresis.h"
#include "LanePack.h"

namespace kd::tape
{
template <std::size_t W, std::size_t K>
class JilesAthertonLanes
{
public:
    using Pack = LanePack<W, K>;
    using Mask = BitPack<W, K>;

    explicit JilesAthertonLanes (const HysteresisConstants& constants) noexcept : k_ (constants) {}

    // One fourth-order Runge-Kutta step per lane from field hPrev to hNew (A/m), the stages
    // running ahead from hNew along the field's latest slope. A result that is not finite
    // becomes 0; results are clamped to 4 Ms.
    KD_LANES_INLINE Pack step (const Pack& m, const Pack& hPrev, const Pack& hNew) const noexcept
    {
        const Pack hd = (hNew - hPrev) * k_.rate;
        const Mask rising = hd >= 0.0;
        const Pack change = k_.period * hd;
        const Pack start = hNew * k_.invA;
        const Pack middle = (hNew + change * 0.5) * k_.invA;
        const Pack end = (hNew + change) * k_.invA;

        const Increment k1 = slope (m, start, rising, change);
        const Increment k2 = slope (m + k1.half, middle, rising, change);
        const Increment k3 = slope (m + k2.half, middle, rising, change);
        const Increment k4 = slope (m + k3.full, end, rising, change);
        Pack next = m + (k1.full + 2.0 * k2.full + 2.0 * k3.full + k4.full) / 6.0;

        next = select (next - next < 1.0, next, Pack (0.0)); // not finite: 0
        const Pack limit (4.0 * k_.ms);
        next = select (next < -limit, -limit, next);
        return select (limit < next, limit, next);
    }

private:
    struct Increment
    {
        Pack full, half;
    };

    static constexpr std::int64_t kSignBit = std::int64_t (0x8000000000000000ULL);

    // The change of magnetisation over one stage, and its half: the reversible part follows
    // the anhysteretic (Langevin) curve, the irreversible part acts only while the tape moves
    // toward that curve. Written so that the chain from m to the result stays short:
    // everything that depends only on the field is formed beside it.
    KD_LANES_INLINE Increment slope (const Pack& m, const Pack& hOverA, const Mask& rising, const Pack& change) const noexcept
    {
        const Pack x = m * k_.alphaOverA + hOverA; // (alpha m + h) / a
        const Mask sign = bitsOf (x) & Mask (kSignBit);
        const Pack ax = fromBits (bitsOf (x) & ~Mask (kSignBit));

        // With em = e^(-2|x|) - 1: coth|x| = -1 - 2/em and 1/sinh^2|x| = 4/em (1 + 1/em), so
        // with s = Ms carrying the sign of x, Man - m = s (-1 - 1/|x|) - m - 2 s/em.
        const Pack em = expm1NonPositive (-2.0 * ax);
        const Pack invX = 1.0 / ax;
        const Pack invEm = 1.0 / em;
        const Pack s = fromBits (bitsOf (Pack (k_.ms)) ^ sign);
        const Pack gapFar = (s * (-1.0 - invX) - m) - (2.0 * s) * invEm;
        const Pack slopeFar = invX * invX - 4.0 * invEm * (1.0 + invEm);

        // Near zero the Langevin function's series.
        const Pack x2 = x * x;
        const Pack gapNear = k_.ms * (x * (1.0 / 3.0) - x2 * x * (1.0 / 45.0)) - m;
        const Pack slopeNear = 1.0 / 3.0 - x2 * (1.0 / 15.0);
        const Mask near = ax < 1e-4;
        const Pack gap = select (near, gapNear, gapFar);
        const Pack dMan = k_.msOverA * select (near, slopeNear, slopeFar);

        Pack d2 = 1.0 - k_.ca * dMan;
        d2 = select ((d2 < 1e-12) & (d2 > -1e-12), Pack (1e-12), d2);
        const Pack scale = change / d2;

        const Mask moving = ((gap > 0.0) & rising) | ((gap < 0.0) & ~rising);
        const Pack q = fromBits (moving & bitsOf (Pack (1.0 - k_.c)));
        Pack d1 = select (rising, Pack (k_.kc), Pack (-k_.kc)) - k_.alpha * gap;
        d1 = select ((d1 < 1e-12) & (d1 > -1e-12), select (d1 < 0.0, Pack (-1e-12), Pack (1e-12)), d1);

        const Pack sum = k_.c * dMan + q * gap / d1;
        return { sum * scale, sum * (scale * 0.5) };
    }

    HysteresisConstants k_;
};
} // namespace kd::tape
