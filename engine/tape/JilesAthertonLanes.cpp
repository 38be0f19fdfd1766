#include "JilesAthertonLanes.h"

namespace kd::tape
{
namespace
{
constexpr std::int64_t kSignBit = std::int64_t (0x8000000000000000ULL);

// e^x - 1 for x <= 0 (NaN passes through), to about an ulp: x = k ln2 + r with |r| <= ln2/2,
// a degree-13 Taylor polynomial for e^r - 1 in Estrin form, then scaled by 2^k.
template <std::size_t K>
KD_LANES_INLINE LanePack<K> expm1NonPositive (LanePack<K> x) noexcept
{
    constexpr double invLn2 = 1.4426950408889634;
    constexpr double ln2Hi = 6.93147180369123816490e-01;
    constexpr double ln2Lo = 1.90821492927058770002e-10;
    constexpr double roundingMagic = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to an integer

    x = select (x < -40.0, LanePack<K> (-40.0), x); // e^-40 - 1 is -1 in double
    const LanePack<K> shifted = x * invLn2 + roundingMagic;
    const LanePack<K> k = shifted - roundingMagic;
    const LanePack<K> r = (x - k * ln2Hi) - k * ln2Lo;

    // e^r - 1 = r + r^2 (1/2! + r/3! + ... + r^11/13!)
    const LanePack<K> r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const LanePack<K> a0 = 1.0 / 2 + r * (1.0 / 6);
    const LanePack<K> a1 = 1.0 / 24 + r * (1.0 / 120);
    const LanePack<K> a2 = 1.0 / 720 + r * (1.0 / 5040);
    const LanePack<K> a3 = 1.0 / 40320 + r * (1.0 / 362880);
    const LanePack<K> a4 = 1.0 / 3628800 + r * (1.0 / 39916800);
    const LanePack<K> a5 = 1.0 / 479001600 + r * (1.0 / 6227020800);
    const LanePack<K> q = (a0 + a1 * r2) + (a2 + a3 * r2) * r4 + (a4 + a5 * r2) * r8;
    const LanePack<K> p = r + r2 * q;

    // 2^k built from the integer k that the rounding left in the low bits of `shifted`.
    const auto twoK = fromBits (zip (bitsOf (shifted), bitsOf (LanePack<K> (roundingMagic)),
                                     [] (LaneBits s, LaneBits magic) { return (s - magic + 1023) << 52; }));
    return twoK * p + (twoK - 1.0);
}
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

// The magnetisation's slope along one step: the reversible part follows the anhysteretic
// (Langevin) curve, the irreversible part only while the tape moves toward that curve.
template <std::size_t K>
LanePack<K> JilesAthertonLanes<K>::slope (const Pack& m, const Pack& h, const BitPack<K>& rising,
                                          const Pack& change) const noexcept
{
    const Pack x = m * alphaOverA_ + h * invA_;
    const BitPack<K> sign = bitsOf (x) & BitPack<K> (kSignBit);
    const Pack ax = fromBits (bitsOf (x) & ~BitPack<K> (kSignBit));

    // With em = e^(-2|x|) - 1: coth|x| = -1 - 2/em and 1/sinh^2|x| = 4/em (1 + 1/em).
    const Pack em = expm1NonPositive (-2.0 * ax);
    const Pack invX = 1.0 / ax;
    const Pack invEm = 1.0 / em;
    const Pack langevinFar = fromBits (bitsOf (-1.0 - 2.0 * invEm - invX) ^ sign);
    const Pack slopeFar = invX * invX - 4.0 * invEm * (1.0 + invEm);

    const Pack x2 = x * x;
    const Pack langevinNear = x * (1.0 / 3.0) - x2 * x * (1.0 / 45.0);
    const Pack slopeNear = 1.0 / 3.0 - x2 * (1.0 / 15.0);
    const BitPack<K> near = ax < 1e-4;
    const Pack man = ms_ * select (near, langevinNear, langevinFar);
    const Pack dMan = msOverA_ * select (near, slopeNear, slopeFar);

    const Pack gap = man - m;
    const BitPack<K> moving = ((gap > 0.0) & rising) | ((gap < 0.0) & ~rising);
    const Pack q = fromBits (moving & bitsOf (Pack (1.0)));

    Pack d1 = select (rising, Pack (kc_), Pack (-kc_)) - alpha_ * gap;
    d1 = select ((d1 < 1e-12) & (d1 > -1e-12), select (d1 < 0.0, Pack (-1e-12), Pack (1e-12)), d1);
    Pack d2 = 1.0 - ca_ * dMan;
    d2 = select ((d2 < 1e-12) & (d2 > -1e-12), Pack (1e-12), d2);
    const Pack invD2 = 1.0 / d2; // off the critical path: ready before the irreversible term

    return change * (c_ * dMan + (1.0 - c_) * q * gap / d1) * invD2;
}

template <std::size_t K>
LanePack<K> JilesAthertonLanes<K>::step (const Pack& m, const Pack& hPrev, const Pack& hNew) const noexcept
{
    const Pack hd = (hNew - hPrev) * rate_;
    const BitPack<K> rising = hd >= 0.0;
    const Pack change = period_ * hd;
    const Pack half = change * 0.5;

    const Pack k1 = slope (m, hNew, rising, change);
    const Pack k2 = slope (m + k1 * 0.5, hNew + half, rising, change);
    const Pack k3 = slope (m + k2 * 0.5, hNew + half, rising, change);
    const Pack k4 = slope (m + k3, hNew + change, rising, change);
    Pack next = m + (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;

    next = select (next - next < 1.0, next, Pack (0.0)); // not finite: 0
    const Pack limit (4.0 * ms_);
    next = select (next < -limit, -limit, next);
    return select (limit < next, limit, next);
}

template class JilesAthertonLanes<1>;
template class JilesAthertonLanes<2>;
} // namespace kd::tape
