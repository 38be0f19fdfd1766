#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Every lane operation is forced inline: a call costs more than the operation itself.
#define KD_LANES_INLINE [[gnu::always_inline]] inline

namespace kd::tape
{
// Pairs of doubles in SSE2 registers (GCC/Clang vector extensions, baseline x86-64).
using Lanes = double __attribute__ ((vector_size (16)));
using LaneBits = std::int64_t __attribute__ ((vector_size (16)));

// A per-lane mask: all bits set where a comparison held.
template <std::size_t K>
struct BitPack
{
    LaneBits v[K];

    BitPack() = default;
    KD_LANES_INLINE BitPack (std::int64_t x) noexcept // the same value in every lane
    {
        for (auto& e : v)
            e = LaneBits { x, x };
    }

    template <class Op>
    KD_LANES_INLINE friend BitPack zip (BitPack a, const BitPack& b, Op op) noexcept
    {
        for (std::size_t k = 0; k < K; ++k)
            a.v[k] = op (a.v[k], b.v[k]);
        return a;
    }
    KD_LANES_INLINE friend BitPack operator& (const BitPack& a, const BitPack& b) noexcept { return zip (a, b, std::bit_and<> {}); }
    KD_LANES_INLINE friend BitPack operator| (const BitPack& a, const BitPack& b) noexcept { return zip (a, b, std::bit_or<> {}); }
    KD_LANES_INLINE friend BitPack operator^ (const BitPack& a, const BitPack& b) noexcept { return zip (a, b, std::bit_xor<> {}); }
    KD_LANES_INLINE friend BitPack operator~ (BitPack a) noexcept
    {
        for (auto& e : a.v)
            e = ~e;
        return a;
    }
};

// K pairs of doubles with element-wise arithmetic. Independent lanes in one pack keep several
// integrations in flight together; a plain double stands for the same value in every lane.
template <std::size_t K>
struct LanePack
{
    Lanes v[K];

    LanePack() = default;
    KD_LANES_INLINE LanePack (double x) noexcept // the same value in every lane
    {
        for (auto& e : v)
            e = Lanes { x, x };
    }

    double& operator[] (std::size_t lane) noexcept { return v[lane / 2][lane % 2]; }
    double operator[] (std::size_t lane) const noexcept { return v[lane / 2][lane % 2]; }

    template <class Op>
    KD_LANES_INLINE friend LanePack zip (LanePack a, const LanePack& b, Op op) noexcept
    {
        for (std::size_t k = 0; k < K; ++k)
            a.v[k] = op (a.v[k], b.v[k]);
        return a;
    }
    KD_LANES_INLINE friend LanePack operator+ (const LanePack& a, const LanePack& b) noexcept { return zip (a, b, std::plus<> {}); }
    KD_LANES_INLINE friend LanePack operator- (const LanePack& a, const LanePack& b) noexcept { return zip (a, b, std::minus<> {}); }
    KD_LANES_INLINE friend LanePack operator* (const LanePack& a, const LanePack& b) noexcept { return zip (a, b, std::multiplies<> {}); }
    KD_LANES_INLINE friend LanePack operator/ (const LanePack& a, const LanePack& b) noexcept { return zip (a, b, std::divides<> {}); }
    KD_LANES_INLINE friend LanePack operator- (const LanePack& a) noexcept { return LanePack (0.0) - a; }

    template <class Compare>
    KD_LANES_INLINE friend BitPack<K> compare (const LanePack& a, const LanePack& b, Compare op) noexcept
    {
        BitPack<K> m;
        for (std::size_t k = 0; k < K; ++k)
            m.v[k] = LaneBits (op (a.v[k], b.v[k]));
        return m;
    }
    KD_LANES_INLINE friend BitPack<K> operator< (const LanePack& a, const LanePack& b) noexcept { return compare (a, b, std::less<> {}); }
    KD_LANES_INLINE friend BitPack<K> operator> (const LanePack& a, const LanePack& b) noexcept { return compare (a, b, std::greater<> {}); }
    KD_LANES_INLINE friend BitPack<K> operator>= (const LanePack& a, const LanePack& b) noexcept { return compare (a, b, std::greater_equal<> {}); }
};

template <std::size_t K>
KD_LANES_INLINE BitPack<K> bitsOf (const LanePack<K>& a) noexcept
{
    BitPack<K> m;
    for (std::size_t k = 0; k < K; ++k)
        m.v[k] = LaneBits (a.v[k]);
    return m;
}

template <std::size_t K>
KD_LANES_INLINE LanePack<K> fromBits (const BitPack<K>& m) noexcept
{
    LanePack<K> a;
    for (std::size_t k = 0; k < K; ++k)
        a.v[k] = Lanes (m.v[k]);
    return a;
}

// Per lane: a where the mask is set, else b.
template <std::size_t K>
KD_LANES_INLINE LanePack<K> select (const BitPack<K>& m, const LanePack<K>& a, const LanePack<K>& b) noexcept
{
    return fromBits ((bitsOf (a) & m) | (bitsOf (b) & ~m));
}

// e^x - 1 for x <= 0 (NaN passes through), within a few ulp: x = k ln2 + r with |r| <= ln2/2,
// a degree-13 Taylor polynomial for e^r - 1 in Estrin form, scaled by 2^k. Shaped for a short
// dependency chain, since the hysteresis waits on it.
template <std::size_t K>
KD_LANES_INLINE LanePack<K> expm1NonPositive (LanePack<K> x) noexcept
{
    constexpr double invLn2 = 1.4426950408889634;
    constexpr double ln2 = 0.6931471805599453;
    constexpr double roundingMagic = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to an integer

    x = select (x < -40.0, LanePack<K> (-40.0), x); // e^-40 - 1 is -1 in double
    const LanePack<K> shifted = x * invLn2 + roundingMagic;
    const LanePack<K> k = shifted - roundingMagic;
    // k ln2 rounds by less than an ulp of r times |k| <= 58, and e^r - 1 is scaled by 2^k <= 1.
    const LanePack<K> r = x - k * ln2;

    // 2^k from the integer k that the rounding left in the low bits of `shifted`.
    const auto twoK = fromBits (zip (bitsOf (shifted), bitsOf (LanePack<K> (roundingMagic)),
                                     [] (LaneBits s, LaneBits magic) { return (s - magic + 1023) << 52; }));

    // e^x - 1 = 2^k (r + r^2 q) + 2^k - 1, q = 1/2! + r/3! + ... + r^11/13!
    const LanePack<K> r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const LanePack<K> a0 = 1.0 / 2 + r * (1.0 / 6);
    const LanePack<K> a1 = 1.0 / 24 + r * (1.0 / 120);
    const LanePack<K> a2 = 1.0 / 720 + r * (1.0 / 5040);
    const LanePack<K> a3 = 1.0 / 40320 + r * (1.0 / 362880);
    const LanePack<K> a4 = 1.0 / 3628800 + r * (1.0 / 39916800);
    const LanePack<K> a5 = 1.0 / 479001600 + r * (1.0 / 6227020800);
    const LanePack<K> q = (a0 + a1 * r2) + (a2 + a3 * r2) * r4 + (a4 + a5 * r2) * r8;
    return (twoK * r + (twoK - 1.0)) + (twoK * r2) * q;
}
} // namespace kd::tape
