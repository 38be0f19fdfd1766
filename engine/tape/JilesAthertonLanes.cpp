#include "JilesAthertonLanes.h"

namespace kd::tape
{
namespace
{
constexpr std::int64_t kSignBit = std::int64_t (0x8000000000000000ULL);
} // namespace

template <std::size_t K>
JilesAthertonLanes<K>::JilesAthertonLanes (const JilesAtherton& ja, double rate, double period) noexcept
    : ms_ (ja.ms),
      invA_ (1.0 / ja.a),
      alphaOverA_ (ja.alpha / ja.a),
      msOverA_ (ja.ms / ja.a),
      alpha_ (ja.alpha),
      c_ (ja.c),
      kc_ ((1.0 - ja.c) * ja.k),
      ca_ (ja.c * ja.alpha),
      rate_ (rate),
      period_ (period)
{
}

// The change of magnetisation over one stage, and its half: the reversible part follows the
// anhysteretic (Langevin) curve, the irreversible part acts only while the tape moves toward
// that curve. Written so that the long chain from m to the result stays short: everything that
// depends only on the field is formed beside it.
template <std::size_t K>
typename JilesAthertonLanes<K>::Increment JilesAthertonLanes<K>::slope (const Pack& m, const Pack& hOverA,
                                                                         const BitPack<K>& rising,
                                                                         const Pack& change) const noexcept
{
    const Pack x = m * alphaOverA_ + hOverA; // (alpha m + h) / a
    const BitPack<K> sign = bitsOf (x) & BitPack<K> (kSignBit);
    const Pack ax = fromBits (bitsOf (x) & ~BitPack<K> (kSignBit));

    // With em = e^(-2|x|) - 1: coth|x| = -1 - 2/em and 1/sinh^2|x| = 4/em (1 + 1/em), so with
    // s = Ms carrying the sign of x, Man - m = s (-1 - 1/|x|) - m - 2 s/em.
    const Pack em = expm1NonPositive (-2.0 * ax);
    const Pack invX = 1.0 / ax;
    const Pack invEm = 1.0 / em;
    const Pack s = fromBits (bitsOf (Pack (ms_)) ^ sign);
    const Pack gapFar = (s * (-1.0 - invX) - m) - (2.0 * s) * invEm;
    const Pack slopeFar = invX * invX - 4.0 * invEm * (1.0 + invEm);

    // Near zero the Langevin function's series.
    const Pack x2 = x * x;
    const Pack gapNear = ms_ * (x * (1.0 / 3.0) - x2 * x * (1.0 / 45.0)) - m;
    const Pack slopeNear = 1.0 / 3.0 - x2 * (1.0 / 15.0);
    const BitPack<K> near = ax < 1e-4;
    const Pack gap = select (near, gapNear, gapFar);
    const Pack dMan = msOverA_ * select (near, slopeNear, slopeFar);

    Pack d2 = 1.0 - ca_ * dMan;
    d2 = select ((d2 < 1e-12) & (d2 > -1e-12), Pack (1e-12), d2);
    const Pack scale = change / d2;

    const BitPack<K> moving = ((gap > 0.0) & rising) | ((gap < 0.0) & ~rising);
    const Pack q = fromBits (moving & bitsOf (Pack (1.0 - c_)));
    Pack d1 = select (rising, Pack (kc_), Pack (-kc_)) - alpha_ * gap;
    d1 = select ((d1 < 1e-12) & (d1 > -1e-12), select (d1 < 0.0, Pack (-1e-12), Pack (1e-12)), d1);

    const Pack sum = c_ * dMan + q * gap / d1;
    return { sum * scale, sum * (scale * 0.5) };
}

template <std::size_t K>
LanePack<K> JilesAthertonLanes<K>::step (const Pack& m, const Pack& hPrev, const Pack& hNew) const noexcept
{
    const Pack hd = (hNew - hPrev) * rate_;
    const BitPack<K> rising = hd >= 0.0;
    const Pack change = period_ * hd;
    const Pack start = hNew * invA_;
    const Pack middle = (hNew + change * 0.5) * invA_;
    const Pack end = (hNew + change) * invA_;

    const Increment k1 = slope (m, start, rising, change);
    const Increment k2 = slope (m + k1.half, middle, rising, change);
    const Increment k3 = slope (m + k2.half, middle, rising, change);
    const Increment k4 = slope (m + k3.full, end, rising, change);
    Pack next = m + (k1.full + 2.0 * k2.full + 2.0 * k3.full + k4.full) / 6.0;

    next = select (next - next < 1.0, next, Pack (0.0)); // not finite: 0
    const Pack limit (4.0 * ms_);
    next = select (next < -limit, -limit, next);
    return select (limit < next, limit, next);
}

template class JilesAthertonLanes<1>;
template class JilesAthertonLanes<2>;
} // namespace kd::tape
