#pragma once

// The Jiles-Atherton record step on packs of lanes. Header-only so that each instruction set's
// translation unit instantiates it for its own vector width (Hysteresis.h is the way in).

#include "Hysteresis.h"
#include "LanePack.h"

namespace kd::tape
{
// `Set` names the instruction set of the translation unit that instantiates it, so that two
// units with the same lane shape never share (and the linker never swaps) their copies.
template <std::size_t W, std::size_t K, int Set>
class JilesAthertonLanes
{
public:
    using Pack = LanePack<W, K>;
    using Mask = BitPack<W, K>;

    explicit JilesAthertonLanes (const HysteresisConstants& constants) noexcept : k_ (constants), p_ (constants) {}

    // hysteresisSteps (Hysteresis.h) on this pack's lanes; the state stays in registers from
    // step to step. Each step's Langevin function is expanded around the magnetisation the step
    // before started from, worked out while that step still runs, so that a stage waits on the
    // one before only for a few products and one quotient.
    KD_LANES_INLINE void run (double* m, double* h, const double* fields, double* trace, int steps) const noexcept
    {
        if (steps <= 0)
            return;
        Pack state = Pack::load (m), previous = Pack::load (h);
        Pack field = Pack::load (fields);
        Step current[2];
        Expansions around[2];
        current[0] = stepFor (previous, field);
        around[0] = expand (current[0], state);
        Pack centre = state;
        for (int i = 0; i < steps; ++i)
        {
            const std::size_t now = std::size_t (i) & 1, following = now ^ 1;
            const Pack nextField = Pack::load (fields + Pack::kLanes * std::size_t (i + 1 < steps ? i + 1 : i));
            current[following] = stepFor (field, nextField);
            const Pack after = step (current[now], around[now], state, centre, current[following], around[following]);
            after.store (trace + Pack::kLanes * std::size_t (i));
            centre = state;
            state = after;
            previous = field;
            field = nextField;
        }
        state.store (m);
        previous.store (h);
    }

private:
    struct Stage
    {
        Mask rising;
        Pack change;
        Pack pin; // +-k (1 - c) with the field's direction, over 1 - c
    };

    // A stage's change of magnetisation, its half and its sixth.
    struct Increment
    {
        Pack full, half, sixth;
    };

    // One step's field points: the stages run from the new field hNew to hNew + change along
    // the field's latest slope.
    struct Step
    {
        Stage stage;
        Pack start, middle, end; // A/m
    };

    // The stage's terms at one field as polynomials in u = m - centre: the gap to the
    // anhysteretic Man - m (cubic) and c dMan (quadratic).
    struct Expansion
    {
        Pack gap[4], cdMan[3];
    };

    struct Expansions
    {
        Expansion start, middle, end;
    };

    static constexpr std::int64_t kSignBit = std::int64_t (0x8000000000000000ULL);
    static constexpr double kSeriesBelow = 0.05;
    static constexpr double kGuard = 1e-11; // d1/(1 - c): wider than d1's own guard of 1e-12

    KD_LANES_INLINE Step stepFor (const Pack& hPrev, const Pack& hNew) const noexcept
    {
        const Pack hd = (hNew - hPrev) * p_.rate;
        const Pack change = p_.period * hd;
        const Mask rising = hd >= 0.0;
        return { { rising, change, select (rising, p_.pin, -p_.pin) }, hNew, hNew + change * 0.5, hNew + change };
    }

    KD_LANES_INLINE Expansions expand (const Step& s, const Pack& centre) const noexcept
    {
        return { expandAt (s.start, centre), expandAt (s.middle, centre), expandAt (s.end, centre) };
    }

    // One fourth-order Runge-Kutta step from magnetisation m. A result that is not finite
    // becomes 0; results are clamped to 4 Ms. The following step's expansions around m are
    // written between the stages, so the processor works them out while each stage waits on
    // the one before.
    KD_LANES_INLINE Pack step (const Step& s, const Expansions& e, const Pack& m, const Pack& centre, const Step& following,
                               Expansions& nextE) const noexcept
    {
        const Pack u = m - centre;
        const Increment k1 = stage (s.stage, e.start, centre, s.start, u);
        nextE.start = expandAt (following.start, m);
        const Increment k2 = stage (s.stage, e.middle, centre, s.middle, u + k1.half);
        nextE.middle = expandAt (following.middle, m);
        const Increment k3 = stage (s.stage, e.middle, centre, s.middle, u + k2.half);
        nextE.end = expandAt (following.end, m);
        const Increment k4 = stage (s.stage, e.end, centre, s.end, u + k3.full);
        Pack next = (m + (k1.full + 2.0 * k2.full + 2.0 * k3.full) * (1.0 / 6.0)) + k4.sixth;

        next = select (next - next < 1.0, next, Pack (0.0)); // not finite: 0
        next = select (next < -p_.limit, -p_.limit, next);
        return select (p_.limit < next, p_.limit, next);
    }

    // The Langevin function L and its first three derivatives at x = (alpha centre + h)/a, as
    // the expansion's coefficients (the Taylor series of L in alpha u/a). Near zero field
    // coth x - 1/x and its derivatives cancel, so there their own series stand in.
    KD_LANES_INLINE Expansion expandAt (const Pack& h, const Pack& centre) const noexcept
    {
        const Pack x = centre * p_.alphaOverA + h * p_.invA;
        const Mask sign = bitsOf (x) & Mask (kSignBit);
        const Pack ax = fromBits (bitsOf (x) & ~Mask (kSignBit));

        // With em = e^(-2|x|) - 1: coth|x| = -1 - 2/em, 1/sinh^2|x| = 4 (1 + em)/em^2.
        const Pack em = expm1OfMinusTwice (ax);
        const Pack invX = 1.0 / ax;
        const Pack invEm = 1.0 / em;
        const Pack invX2 = invX * invX;
        const Pack coth = -1.0 - 2.0 * invEm;
        const Pack csch2 = 4.0 * invEm * (1.0 + invEm);
        Pack l0 = coth - invX;
        Pack l1 = invX2 - csch2;
        Pack l2 = 2.0 * (csch2 * coth - invX2 * invX);
        Pack l3 = 6.0 * (invX2 * invX2) - csch2 * (4.0 * (coth * coth) + 2.0 * csch2);
        const Mask near = ax < kSeriesBelow;
        if (any (near)) [[unlikely]]
            nearZero (ax, near, l0, l1, l2, l3);
        // L and its second derivative are odd, the first and third even.
        l0 = fromBits (bitsOf (l0) ^ sign);
        l2 = fromBits (bitsOf (l2) ^ sign);

        Expansion e;
        e.gap[0] = p_.gap[0] * l0 - centre;
        e.gap[1] = p_.gap[1] * l1 - 1.0;
        e.gap[2] = p_.gap[2] * l2;
        e.gap[3] = p_.gap[3] * l3;
        e.cdMan[0] = p_.cdMan[0] * l1;
        e.cdMan[1] = p_.cdMan[1] * l2;
        e.cdMan[2] = p_.cdMan[2] * l3;
        return e;
    }

    // The series of coth x - 1/x and of its derivatives for 0 <= x < kSeriesBelow (the first
    // term left out is below 1e-19 there), in the lanes of `lanes`.
    [[gnu::noinline]] static void nearZero (const Pack& x, const Mask& lanes, Pack& l0, Pack& l1, Pack& l2, Pack& l3) noexcept
    {
        const Pack x2 = x * x;
        const Pack s0 = x * (1.0 / 3.0 + x2 * (-1.0 / 45.0 + x2 * (2.0 / 945.0 + x2 * (-1.0 / 4725.0 + x2 * (2.0 / 93555.0)))));
        const Pack s1 = 1.0 / 3.0 + x2 * (-1.0 / 15.0 + x2 * (2.0 / 189.0 + x2 * (-1.0 / 675.0 + x2 * (2.0 / 10395.0))));
        const Pack s2 = x * (-2.0 / 15.0 + x2 * (8.0 / 189.0 + x2 * (-6.0 / 675.0 + x2 * (16.0 / 10395.0))));
        const Pack s3 = -2.0 / 15.0 + x2 * (24.0 / 189.0 + x2 * (-30.0 / 675.0 + x2 * (112.0 / 10395.0)));
        l0 = select (lanes, s0, l0);
        l1 = select (lanes, s1, l1);
        l2 = select (lanes, s2, l2);
        l3 = select (lanes, s3, l3);
    }

    // The change of magnetisation over one stage at m = centre + u, as T Hd (c dMan + q (Man -
    // m)/d1)/d2: the reversible part follows the anhysteretic (Langevin) curve, the irreversible
    // part acts only while the tape moves toward that curve. A lane too far from the expansion's
    // centre, or at a guarded denominator, takes the direct form.
    KD_LANES_INLINE Increment stage (const Stage& stage, const Expansion& e, const Pack& centre, const Pack& h,
                                     const Pack& u) const noexcept
    {
        const Pack u2 = u * u;
        const Pack gap = (e.gap[0] + e.gap[1] * u) + (e.gap[2] + e.gap[3] * u) * u2;
        const Pack cdMan = (e.cdMan[0] + e.cdMan[1] * u) + e.cdMan[2] * u2;
        const Pack d1 = stage.pin - p_.alphaOverOneMinusC * gap; // d1/(1 - c)
        const Pack d2 = 1.0 - p_.alpha * cdMan;                 // c alpha dMan, never near 1
        const Pack ratio = gap / d1; // (1 - c) (Man - m)/d1
        const Pack scale = stage.change / d2;
        // q: Man - m > 0 on a rising field, < 0 on a falling one.
        const Mask moving = ((gap > 0.0) & stage.rising) | ((gap < 0.0) & ~stage.rising);
        const Pack sum = cdMan + fromBits (bitsOf (ratio) & moving);
        Increment k { sum * scale, sum * (scale * 0.5), sum * (scale * (1.0 / 6.0)) };

        const Pack au = fromBits (bitsOf (u) & ~Mask (kSignBit));
        const Mask direct = (p_.reach < au) | ((d1 < kGuard) & (d1 > -kGuard));
        if (any (direct)) [[unlikely]]
            k = directStage (stage, centre, h, u, direct, k);
        return k;
    }

    [[gnu::noinline]] Increment directStage (const Stage& stage, const Pack& centre, const Pack& h, const Pack& u,
                                             const Mask& lanes, const Increment& expanded) const noexcept
    {
        const Pack m = centre + u;
        const Increment k = slope (stage, m, m * k_.alphaOverA + h * k_.invA);
        return { select (lanes, k.full, expanded.full), select (lanes, k.half, expanded.half),
                 select (lanes, k.sixth, expanded.sixth) };
    }

    // The same change evaluated directly at magnetisation m and x = (alpha m + h)/a: with
    // em = e^(-2|x|) - 1 and s = Ms carrying the sign of x, coth|x| = -1 - 2/em and 1/sinh^2|x| = 4 (1 + em)/em^2,
    // so Man - m = g/em with g = (s (-1 - 1/|x|) - m) em - 2s, (Man - m)/d1 = g/(+-k(1-c) em
    // - alpha g), and 1/d2 = em^2/(em^2 (1 - c alpha Ms/(a x^2)) + 4 c alpha Ms/a (1 + em)).
    // Lanes near zero field (the Langevin series) or at a guarded denominator, which the tape
    // practically never meets, take the plain form.
    Increment slope (const Stage& stage, const Pack& m, const Pack& x) const noexcept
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
        return { sum * scale, sum * (scale * 0.5), sum * (scale * (1.0 / 6.0)) };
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

    // The constants of the common path in every lane; the coefficients are formed as scalars
    // first, so every instruction set gets the same bits.
    struct Broadcast
    {
        Pack rate, period, pin, limit, alphaOverA, invA, alpha, alphaOverOneMinusC, reach;
        Pack gap[4], cdMan[3]; // Ms (alpha/a)^i/i!, c Ms/a (alpha/a)^i/i!

        explicit Broadcast (const HysteresisConstants& k) noexcept
            : rate (k.rate),
              period (k.period),
              pin (k.kc * k.invOneMinusC),
              limit (4.0 * k.ms),
              alphaOverA (k.alphaOverA),
              invA (k.invA),
              alpha (k.alpha),
              alphaOverOneMinusC (k.alphaOverOneMinusC),
              reach (k.expansionReach),
              gap { Pack (k.ms), Pack (k.ms * k.alphaOverA), Pack (k.ms * k.alphaOverA * k.alphaOverA * 0.5),
                    Pack (k.ms * k.alphaOverA * k.alphaOverA * k.alphaOverA * (1.0 / 6.0)) },
              cdMan { Pack (k.c * k.msOverA), Pack (k.c * k.msOverA * k.alphaOverA),
                      Pack (k.c * k.msOverA * k.alphaOverA * k.alphaOverA * 0.5) }
        {
        }
    };

    HysteresisConstants k_;
    Broadcast p_;
};
} // namespace kd::tape
