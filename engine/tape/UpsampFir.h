#pragma once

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
        const double* taps = coefficients_.data() + phase * kTaps;
        double sum = 0.0;
        for (std::uint32_t j = 0; j < kTaps; ++j)
            sum += taps[j] * ring_[(index_ - j) & kMask];
        return sum;
    }

    void clear() noexcept;

    int phases() const noexcept { return phases_; }

    // Response magnitude of the middle phase (phases/2) at frequency f for input rate fs.
    static double magAt (int phases, double f, double fs);

    // The normalised taps of one phase; tap 0 meets the newest input.
    static std::array<double, kTaps> designPhase (int phases, int phase);

private:
    static constexpr std::uint32_t kMask = 63;

    std::vector<double> coefficients_;
    std::array<double, 64> ring_ {};
    std::uint32_t index_ = 0;
    int phases_ = 0;
};
} // namespace kd::tape
