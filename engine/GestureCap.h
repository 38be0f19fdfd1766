#pragma once

#include <array>
#include <cstdint>

namespace kd
{
// The spool-by ceiling. While the tape runs far off its nominal speed (a wind, a spool) it caps
// the reproduced peaks at the programme's RMS level of the minute before the gesture began.
class GestureCap
{
public:
    static constexpr int kBlocks = 600; // a tenth of a second each: one minute of programme

    void prepare (double sampleRate);
    void reset();

    // Gain for this sample: exactly 1 while no ceiling is in force.
    double gainFor (double meanSquare, double peak, bool engaged);

    std::int64_t blockLength() const { return blockLength_; }
    double reference() const { return reference_; }
    bool active() const { return active_; }

private:
    std::array<double, kBlocks> ring_ {};
    double ringSum_ = 0.0;
    double blockSum_ = 0.0;
    std::int64_t blockLength_ = 4800;
    std::int64_t blockCount_ = 0;
    int slot_ = 0;
    int filled_ = 0;
    double reference_ = 0.0;
    double peak_ = 0.0;
    double gain_ = 1.0;
    double attack_ = 0.0;
    double release_ = 0.0;
    double peakDecay_ = 0.0;
    double referenceScale_ = 1.0;
    bool wasEngaged_ = false;
    bool active_ = false;
};
} // namespace kd
