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

    // hysteresisSteps (Hysteresis.h) on this pack's lanes; the state stays in registers from
    // step to step.
    KD_LANES_INLINE void run (double* m, double* h, const double* fields, double* trace, int steps) const noexcept
    {
        Pack state = Pack::load (m), previous = Pack::load (h);
        for (int i = 0; i < steps; ++i, fields += Pack::kLanes, trace += Pack::kLanes)
        {
            const Pack field = Pack::load (fields);
            state = step (state, previous, field);
            state.store (trace);
            previous = field;
        }
        state.store (m);
        previous.store (h);
    }

    // One fourth-order Runge-Kutta step per lane from field hPrev to hNew (A/m), the stages
    // running ahead from hNew along the field's latest slope. A result that is not finite
    // becomes 0; results are clamped to 4 Ms.
    KD_LANES_INLINE Pack step (const Pack& m, const Pack& hPrev, const Pack& hNew) const noexcept
    {
        const Pack hd = (hNew - hPrev) * k_.rate;
        const Stage stage { hd >= 0.0, k_.period * hd };
        // Each stage's (alpha m + h)/a is the step's own plus alpha/a times the stage's offset
        // of m, so a stage waits on the one before for one product and one sum.
        const Pack mx = m * k_.alphaOverA;
        const Pack start = mx + hNew * k_.invA;
        const Pack middle = mx + (hNew + stage.change * 0.5) * k_.invA;
        const Pack end = mx + (hNew + stage.change) * k_.invA;

        const Increment k1 = slope (stage, m, start);
        const Increment k2 = slope (stage, m + k1.half, middle + k1.halfX);
        const Increment k3 = slope (stage, m + k2.half, middle + k2.halfX);
        const Increment k4 = slope (stage, m + k3.full, end + k3.fullX);
        Pack next = (m + (k1.full + 2.0 * k2.full + 2.0 * k3.full) * (1.0 / 6.0)) + k4.sixth;

        next = select (next - next < 1.0, next, Pack (0.0)); // not finite: 0
        const Pack limit (4.0 * k_.ms);
        next = select (next < -limit, -limit, next);
        return select (limit < next, limit, next);
    }

private:
    struct Stage
    {
        Mask rising;
        Pack change;
    };

    // A stage's change of magnetisation, its half and sixth, and what the whole and the half
    // add to (alpha m + h)/a.
    struct Increment
    {
        Pack full, half, sixth, fullX, halfX;
    };

    static constexpr std::int64_t kSignBit = std::int64_t (0x8000000000000000ULL);

    // The change of magnetisation over one stage at magnetisation m and x = (alpha m + h)/a,
    // as T Hd (c dMan + q (Man - m)/d1)/d2: the reversible part follows the anhysteretic
    // (Langevin) curve, the irreversible part acts only while the tape moves toward that curve.
    // The common case is written for a short chain from x to the result: with em = e^(-2|x|) - 1
    // and s = Ms carrying the sign of x, coth|x| = -1 - 2/em and 1/sinh^2|x| = 4 (1 + em)/em^2,
    // so Man - m = g/em with g = (s (-1 - 1/|x|) - m) em - 2s, (Man - m)/d1 = g/(+-k(1-c) em
    // - alpha g), and 1/d2 = em^2/(em^2 (1 - c alpha Ms/(a x^2)) + 4 c alpha Ms/a (1 + em)).
    // Lanes near zero field (the Langevin series) or at a guarded denominator, which the tape
    // practically never meets, take the plain form.
    KD_LANES_INLINE Increment slope (const Stage& stage, const Pack& m, const Pack& x) const noexcept
    {
        const Mask sign = bitsOf (x) & Mask (kSignBit);
        const Pack ax = fromBits (bitsOf (x) & ~Mask (kSignBit));
        const Pack s = fromBits (bitsOf (Pack (k_.ms)) ^ sign);
        const Pack pin = select (stage.rising, Pack (k_.kc), Pack (-k_.kc));

        const Pack em = expm1OfMinusTwice (ax);
        const Pack invX = 1.0 / ax;
        const Pack outer = s * (-1.0 - invX) - m;
        const Pack g = outer * em - 2.0 * s;
        const Pack d1em = pin * em - k_.alpha * g;
        Pack ratio = g / d1em;

        const Pack invEm = 1.0 / em;
        Pack dMan = k_.msOverA * (invX * invX - 4.0 * invEm * (1.0 + invEm));

        const Pack em2 = em * em;
        const Pack d2em2 = em2 * (1.0 - k_.caMsOverA * (invX * invX)) + k_.fourCaMsOverA * (1.0 + em);
        Pack scale = (stage.change * em2) / d2em2;

        // Man - m > 0 where g < 0 (em < 0).
        Mask moving = ((g < 0.0) & stage.rising) | ((g > 0.0) & ~stage.rising);

        const Pack tinyD1 = -1e-12 * em, tinyD2 = 1e-12 * em2;
        const Mask plain = (ax < 1e-4) | ((d1em < tinyD1) & (d1em > -tinyD1)) | ((d2em2 < tinyD2) & (d2em2 > -tinyD2));
        if (any (plain)) [[unlikely]]
            plainForm (stage, m, x, plain, ratio, dMan, scale, moving);

        const Pack q = fromBits (moving & bitsOf (Pack (1.0 - k_.c)));
        const Pack sum = k_.c * dMan + q * ratio;
        return { sum * scale, sum * (scale * 0.5), sum * (scale * (1.0 / 6.0)), sum * (scale * k_.alphaOverA),
                 sum * (scale * (0.5 * k_.alphaOverA)) };
    }

    // The slope's terms as the equations state them, in the lanes of `lanes`: the Langevin
    // series near zero field, the guarded denominators.
    [[gnu::noinline]] void plainForm (const Stage& stage, const Pack& m, const Pack& x, const Mask& lanes, Pack& ratio,
                                      Pack& dMan, Pack& scale, Mask& moving) const noexcept
    {
        const Mask sign = bitsOf (x) & Mask (kSignBit);
        const Pack ax = fromBits (bitsOf (x) & ~Mask (kSignBit));
        const Pack em = expm1OfMinusTwice (ax);
        const Pack invX = 1.0 / ax;
        const Pack invEm = 1.0 / em;
        const Pack s = fromBits (bitsOf (Pack (k_.ms)) ^ sign);
        const Pack gapFar = (s * (-1.0 - invX) - m) - (2.0 * s) * invEm;
        const Pack slopeFar = invX * invX - 4.0 * invEm * (1.0 + invEm);

        const Pack x2 = x * x;
        const Pack gapNear = k_.ms * (x * (1.0 / 3.0) - x2 * x * (1.0 / 45.0)) - m;
        const Pack slopeNear = 1.0 / 3.0 - x2 * (1.0 / 15.0);
        const Mask near = ax < 1e-4;
        const Pack gap = select (near, gapNear, gapFar);
        const Pack plainDMan = k_.msOverA * select (near, slopeNear, slopeFar);

        Pack d2 = 1.0 - k_.ca * plainDMan;
        d2 = select ((d2 < 1e-12) & (d2 > -1e-12), Pack (1e-12), d2);
        Pack d1 = select (stage.rising, Pack (k_.kc), Pack (-k_.kc)) - k_.alpha * gap;
        d1 = select ((d1 < 1e-12) & (d1 > -1e-12), select (d1 < 0.0, Pack (-1e-12), Pack (1e-12)), d1);

        ratio = select (lanes, gap / d1, ratio);
        dMan = select (lanes, plainDMan, dMan);
        scale = select (lanes, stage.change / d2, scale);
        const Mask plainMoving = ((gap > 0.0) & stage.rising) | ((gap < 0.0) & ~stage.rising);
        moving = (plainMoving & lanes) | (moving & ~lanes);
    }

    HysteresisConstants k_;
};
} // namespace kd::tape
