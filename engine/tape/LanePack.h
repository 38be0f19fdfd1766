#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Every lane operation is forced inline: a call costs more than the operation itself.
#define KD_LANES_INLINE [[gnu::always_inline]] inline

namespace kd::tape
{
// GCC/Clang vector extensions: W doubles (2 in an SSE2 register, 4 in an AVX register), and
// 64-bit integers of the same shape for masks and bit work. A width-4 pack may be used only in
// code compiled for AVX2.
template <std::size_t W>
struct VectorOf;

template <>
struct VectorOf<2>
{
    using Doubles = double __attribute__ ((vector_size (16)));
    using Bits = std::int64_t __attribute__ ((vector_size (16)));
};

template <>
struct VectorOf<4>
{
    using Doubles = double __attribute__ ((vector_size (32)));
    using Bits = std::int64_t __attribute__ ((vector_size (32)));
};

// A per-lane mask: all bits set where a comparison held.
template <std::size_t W, std::size_t K>
struct BitPack
{
    using Bits = typename VectorOf<W>::Bits;
    Bits v[K];

    BitPack() = default;
    KD_LANES_INLINE BitPack (std::int64_t x) noexcept // the same value in every lane
    {
        for (auto& e : v)
            for (std::size_t i = 0; i < W; ++i)
                e[i] = x;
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
    // Whether any lane is set: the lanes' sign bits in one move.
    KD_LANES_INLINE friend bool any (const BitPack& a) noexcept
    {
        using Doubles = typename VectorOf<W>::Doubles;
        int bits = 0;
        for (const auto& e : a.v)
        {
            if constexpr (W == 4)
                bits |= __builtin_ia32_movmskpd256 (Doubles (e));
            else
                bits |= __builtin_ia32_movmskpd (Doubles (e));
        }
        return bits != 0;
    }
    KD_LANES_INLINE friend BitPack operator~ (BitPack a) noexcept
    {
        for (auto& e : a.v)
            e = ~e;
        return a;
    }
};

// W x K doubles with element-wise arithmetic. Independent lanes in one pack keep several
// integrations in flight together; a plain double stands for the same value in every lane.
template <std::size_t W, std::size_t K>
struct LanePack
{
    static constexpr std::size_t kLanes = W * K;
    using Doubles = typename VectorOf<W>::Doubles;
    using Bits = typename VectorOf<W>::Bits;
    Doubles v[K];

    LanePack() = default;
    KD_LANES_INLINE LanePack (double x) noexcept // the same value in every lane
    {
        for (auto& e : v)
            for (std::size_t i = 0; i < W; ++i)
                e[i] = x;
    }

    KD_LANES_INLINE static LanePack load (const double* lanes) noexcept
    {
        LanePack p;
        for (std::size_t i = 0; i < kLanes; ++i)
            p.v[i / W][i % W] = lanes[i];
        return p;
    }

    KD_LANES_INLINE void store (double* lanes) const noexcept
    {
        for (std::size_t i = 0; i < kLanes; ++i)
            lanes[i] = v[i / W][i % W];
    }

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
    KD_LANES_INLINE friend BitPack<W, K> compare (const LanePack& a, const LanePack& b, Compare op) noexcept
    {
        BitPack<W, K> m;
        for (std::size_t k = 0; k < K; ++k)
            m.v[k] = Bits (op (a.v[k], b.v[k]));
        return m;
    }
    KD_LANES_INLINE friend BitPack<W, K> operator< (const LanePack& a, const LanePack& b) noexcept { return compare (a, b, std::less<> {}); }
    KD_LANES_INLINE friend BitPack<W, K> operator> (const LanePack& a, const LanePack& b) noexcept { return compare (a, b, std::greater<> {}); }
    KD_LANES_INLINE friend BitPack<W, K> operator>= (const LanePack& a, const LanePack& b) noexcept { return compare (a, b, std::greater_equal<> {}); }
};

template <std::size_t W, std::size_t K>
KD_LANES_INLINE BitPack<W, K> bitsOf (const LanePack<W, K>& a) noexcept
{
    BitPack<W, K> m;
    for (std::size_t k = 0; k < K; ++k)
        m.v[k] = typename VectorOf<W>::Bits (a.v[k]);
    return m;
}

template <std::size_t W, std::size_t K>
KD_LANES_INLINE LanePack<W, K> fromBits (const BitPack<W, K>& m) noexcept
{
    LanePack<W, K> a;
    for (std::size_t k = 0; k < K; ++k)
        a.v[k] = typename VectorOf<W>::Doubles (m.v[k]);
    return a;
}

// Per lane: a where the mask is set, else b.
template <std::size_t W, std::size_t K>
KD_LANES_INLINE LanePack<W, K> select (const BitPack<W, K>& m, const LanePack<W, K>& a, const LanePack<W, K>& b) noexcept
{
    return fromBits ((bitsOf (a) & m) | (bitsOf (b) & ~m));
}

// e^(-2a) - 1 for a >= 0 (NaN passes through), within a few ulp: -2a = k ln2 + r with
// |r| <= ln2/2, a degree-13 Taylor polynomial for e^r - 1 in Estrin form, scaled by 2^k. Shaped
// for a short dependency chain, since the hysteresis waits on it: the factor -2 is folded into
// the range reduction's constant (exact, as both are scalings by two).
template <std::size_t W, std::size_t K>
KD_LANES_INLINE LanePack<W, K> expm1OfMinusTwice (LanePack<W, K> a) noexcept
{
    using Pack = LanePack<W, K>;
    constexpr double invLn2 = 1.4426950408889634;
    constexpr double ln2 = 0.6931471805599453;
    constexpr double roundingMagic = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to an integer

    a = select (Pack (20.0) < a, Pack (20.0), a); // e^-40 - 1 is -1 in double
    const Pack x = -2.0 * a;
    const Pack shifted = a * (-2.0 * invLn2) + roundingMagic;
    const Pack k = shifted - roundingMagic;
    // k ln2 rounds by less than an ulp of r times |k| <= 58, and e^r - 1 is scaled by 2^k <= 1.
    const Pack r = x - k * ln2;

    // 2^k from the integer k that the rounding left in the low bits of `shifted`.
    using Bits = typename VectorOf<W>::Bits;
    const auto twoK = fromBits (zip (bitsOf (shifted), bitsOf (Pack (roundingMagic)),
                                     [] (Bits s, Bits magic) { return (s - magic + 1023) << 52; }));

    // e^x - 1 = 2^k (r + r^2 q) + 2^k - 1, q = 1/2! + r/3! + ... + r^11/13!
    const Pack r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const Pack a0 = 1.0 / 2 + r * (1.0 / 6);
    const Pack a1 = 1.0 / 24 + r * (1.0 / 120);
    const Pack a2 = 1.0 / 720 + r * (1.0 / 5040);
    const Pack a3 = 1.0 / 40320 + r * (1.0 / 362880);
    const Pack a4 = 1.0 / 3628800 + r * (1.0 / 39916800);
    const Pack a5 = 1.0 / 479001600 + r * (1.0 / 6227020800);
    const Pack q = (a0 + a1 * r2) + (a2 + a3 * r2) * r4 + (a4 + a5 * r2) * r8;
    return (twoK * r + (twoK - 1.0)) + (twoK * r2) * q;
}
} // namespace kd::tape
