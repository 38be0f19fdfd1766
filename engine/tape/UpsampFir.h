#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kd::tape
{
// Polyphase interpolator from the sample rate to `phases` times that rate: 33 Kaiser-windowed
// sinc taps per phase, each phase normalised to unity gain at DC. Phase p lies about
// 16 - (p + 1)/phases input samples behind the newest input.
class UpsampFir
{
public:
    static constexpr int kTaps = 33;

    // Designs the taps when the phase count changes (or none exist yet); always clears the
    // input ring. Allocates only when the phase count changes.
    void prepare (int phases);

    void push (double x) noexcept
    {
        ++index_;
        ring_[index_ & kMask] = x;
    }

    double at (int phase) const noexcept
    {
        double sum = 0.0;
        for (std::uint32_t j = 0; j < kTaps; ++j)
            sum += coefficients_[j * std::size_t (phases_) + std::size_t (phase)] * ring_[(index_ - j) & kMask];
        return sum;
    }

    // at (p) for p = 0..phases-1 into out, the phases' sums run side by side (8 phases: the
    // record side's factor; other counts take one phase at a time).
    void atEvery (double* out) const noexcept
    {
        if (phases_ != 8)
        {
            for (int p = 0; p < phases_; ++p)
                out[p] = at (p);
            return;
        }
        std::array<double, 8> sum {};
        for (std::uint32_t j = 0; j < kTaps; ++j)
        {
            const double x = ring_[(index_ - j) & kMask];
            for (std::size_t p = 0; p < 8; ++p)
                sum[p] += coefficients_[j * 8 + p] * x;
        }
        std::copy (sum.begin(), sum.end(), out);
    }

    void clear() noexcept;

    int phases() const noexcept { return phases_; }

    // Response magnitude of the middle phase (phases/2) at frequency f for input rate fs.
    static double magAt (int phases, double f, double fs);

    // The normalised taps of one phase; tap 0 meets the newest input.
    static std::array<double, kTaps> designPhase (int phases, int phase);

private:
    static constexpr std::uint32_t kMask = 63;

    std::vector<double> coefficients_; // tap-major: tap j of phase p at j x phases + p
    std::array<double, 64> ring_ {};
    std::uint32_t index_ = 0;
    int phases_ = 0;
};
} // namespace kd::tape
