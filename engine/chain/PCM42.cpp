/*
 * Delays the timecode read off the tape. advance runs each sample: the LFO, a three-band onset
 * envelope, the waveform blend, the sweep law that sets delay_, and a sample-clock phase. pass
 * then writes the code into the ring and reads it back at delay_ through four-point cubic
 * interpolation. In repeat mode, it instead captures a loop and replays it. integrity turns the
 * audio controls into a readability figure for the reader. advance must precede pass in each
 * sample, because pass uses delay_ and clockPhase_. jam marks the memory empty, so reads give the
 * jam code.
 */
#include "chain/PCM42.h"

#include "EngineParams.h"
#include "ClampOrLow.h"
#include "ExactlyEqual.h"
#include "SineOfTurns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kd::chain
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

// Per-sample coefficient for a time constant: 0.015 s at 48000 Hz gives 1 - exp(-1/720), about
// 0.00139.
double onePole (double seconds, double fs)
{
    return 1.0 - std::exp (-1.0 / (seconds * fs));
}

// One-pole lowpass coefficient for a corner: 200 Hz at 48000 Hz gives about 0.0258.
double corner (double hz, double fs)
{
    return 1.0 - std::exp (-twoPi * hz / fs);
}

// Soft limit of a level: untouched up to 0.708 (3 dB below the limit), then bent toward 1.
double softLimit (double level)
{
    // A level of 1.0 comes out as 0.708 + 0.292 * (1 - exp(-1.46)), about 0.932; large levels
    // approach 1.
    return level > 0.708 ? 0.708 + 0.292 * (1.0 - std::exp (-5.0 * (level - 0.708))) : level;
}
} // namespace

void PCM42::prepare (double sampleRate)
{
    fs_ = sampleRate;
    attack_ = onePole (0.015, fs_);
    release_ = onePole (0.15, fs_);
    shortCoef_ = onePole (0.3, fs_);
    longCoef_ = onePole (2.5, fs_);
    widthCoef_ = onePole (0.12, fs_);
    split200_ = corner (200.0, fs_);
    split2500_ = corner (2500.0, fs_);
    // Six seconds covers the largest range of 4800 ms; the extra 8 samples leave room for the
    // interpolation taps. At 48000 Hz that is 288008 samples.
    length_ = static_cast<int> (6.0 * fs_) + 8;
    ring_.assign (static_cast<std::size_t> (length_), 0.0);
    reset();
}

void PCM42::reset()
{
    writeIndex_ = 0;
    fill_ = 0.0;
    written_ = 0;
    lfoPhase_ = 0.0;
    mod_ = 0.0;
    lp200_ = lp2500_ = 0.0;
    for (auto& b : bands_)
        b = {};
    env_ = 0.0;
    width_ = 1.0;
    clockPhase_ = 0.0;
    meter_ = 0.0;
    readDelay_ = loopRatio_ = loopSpan_ = 0.0;
    captured_ = false;
    delay_ = 0.0;
    shortDelay_ = false;
}

void PCM42::setParams (const ChainEngineParams& p)
{
    park = p.park;
    x2 = p.x2;
    memory = p.memory;
    inputLevel = p.inputLevel;
    feedback = p.feedback;
    hiCut = p.hiCut;
    fbInv = p.fbInv;
    dlyInv = p.dlyInv;
    outMix = p.outMix;
    pcmOff = p.pcmOff;
    repeat = p.repeat;
    sweep = p.sweep;
    depth = p.depth;
    waveform = p.waveform;
    rate = p.rate;
    envInv = p.envInv;
    clkMode = p.clkMode;
    clkNum = p.clkNum;
    clkDen = p.clkDen;
}

double PCM42::rangeMs() const
{
    return (x2 ? 2400.0 : 1200.0) * (memory ? 2.0 : 1.0);
}

double PCM42::followEnvelope (double x)
{
    // Two lowpasses split the input into three bands: below 200 Hz, 200 to 2500 Hz and above 2500
    // Hz. The three bands sum back to x.
    lp200_ += split200_ * (x - lp200_);
    lp2500_ += split2500_ * (x - lp2500_);
    const double bandValues[3] = { lp200_, lp2500_ - lp200_, x - lp2500_ };

    double envelope = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        auto& b = bands_[i];
        const double r = 2.0 * std::abs (bandValues[i]);
        // Full-wave level with a 15 ms rise and a 150 ms fall; the short and long averages use 0.3
        // s and 2.5 s.
        b.fast += (r > b.fast ? attack_ : release_) * (r - b.fast);
        b.shortAvg += shortCoef_ * (r - b.shortAvg);
        b.longAvg += longCoef_ * (r - b.longAvg);
        // Each band against its own long average: the reading does not depend on the level.
        const double onset = clampOrLow (std::max (b.fast - b.shortAvg, 0.0) / (3.2 * b.longAvg + 0.000001), 0.0, 1.0);
        // The strongest band wins. Example: fast 0.5, short 0.1 and long 0.1 give 0.4 / 0.32 =
        // 1.25, clamped to 1. The 1e-6 term keeps silence finite, and a value that is not a number
        // reads as 0.
        envelope = std::max (envelope, onset);
    }
    return envelope;
}

double PCM42::advance (double input)
{
    // The rate is held to 0.05..12 Hz, and the phase wraps into 0..1 as sineOfTurns requires.
    lfoPhase_ += clampOrLow (rate, 0.05, 12.0) / fs_;
    if (lfoPhase_ >= 1.0)
        lfoPhase_ -= 1.0;
    const double q = sineOfTurns (lfoPhase_);

    // FEEDBACK squares up the sine.
    const double power = feedback >= 0.0 ? 1.0 + 6.2 * std::min (feedback, 0.9) / 0.9 : 1.0;
    // Feedback of 0.45 gives a power of 4.1, so q = 0.5 becomes about 0.058; feedback of 0.9 or
    // more gives 7.2. Negative feedback leaves the sine as it is.
    const double shaped = power > 1.0 ? std::copysign (std::pow (std::abs (q), power), q) : q;

    env_ = followEnvelope (input);

    // Around the WAVEFORM centre detent the programme's envelope sets the sweep's width.
    const double w = clampOrLow (waveform, 0.0, 1.0);
    // share is 1 at the centre detent (w = 0.5) and 0 at either end; w = 0.25 gives 0.5.
    const double share = 1.0 - 2.0 * std::abs (w - 0.5);
    const double e2 = env_ * env_;
    const double widthTarget = share * (envInv ? 1.0 - e2 : e2) + (1.0 - share);
    width_ += widthCoef_ * (widthTarget - width_);
    // Blends the shaped sine (weight 1 - w) with a square of height w that follows the sine's
    // sign; the result stays within -1..1 because width_ never exceeds 1.
    mod_ = (shaped * (1.0 - w) + (q >= 0.0 ? w : -w)) * width_;

    // Sweep law: MANUAL spans 3:1 around the park point, DEPTH trades it for the modulator.
    const double range = rangeMs();
    const double d = depth >= 0.0 ? std::min (depth, 10.0) / 10.0 : 0.0;
    const double s = clampOrLow (sweep, -1.0, 1.0);
    const double mm = clampOrLow (mod_, -1.0, 1.0);
    // With DEPTH at 0, SWEEP -1..1 gives 3^-0.5..3^0.5, a 3:1 span; full DEPTH removes MANUAL
    // entirely.
    const double exponent = (1.0 - d) * s / 2.0;
    if (! exactlyEqual (exponent, manualExponent_))
    {
        manualExponent_ = exponent;
        manualFactor_ = std::pow (3.0, exponent);
    }
    // Example: park 93.75 ms, sweep 0, d = 0.5, modulator 1 gives 93.75 * (1 + 0.4167), about
    // 132.8 ms.
    const double ms = clampOrLow (park, 0.1, range) * manualFactor_ * (1.0 + (5.0 / 6.0) * d * mm);
    // Below 0.1 ms, or not a number, the delay falls back to 0.1 ms.
    shortDelay_ = ! (ms >= 0.1);
    delay_ = shortDelay_ ? 0.0001 : std::min (range, ms) * 0.001;

    const int a = clkNum >= 2 ? clkNum : 1;
    const int b = clkDen >= 2 ? clkDen : 1;
    // Clock ratios below 2 count as 1. A delay of 0.1 s at 1:1 wraps the phase every 4800 samples
    // at 48 kHz. A repeat capture waits for the first 2% of a cycle.
    const double period = std::max (a * delay_ / b, 0.0001);
    clockPhase_ += 1.0 / (fs_ * period);
    if (clockPhase_ >= 1.0)
        clockPhase_ -= 1.0;

    return delay_;
}

double PCM42::clockRatio() const
{
    // Current delay over the parked delay: 132.8 ms against 93.75 ms gives about 1.42.
    return (shortDelay_ ? 0.1 : delay_ * 1000.0) / clampOrLow (park, 0.1, rangeMs());
}

double PCM42::integrity()
{
    const double level = softLimit (std::abs (inputLevel * (1.0 + feedback)));
    // The meter follows the level with a per-sample coefficient of 0.01.
    meter_ += 0.01 * (level - meter_);

    // At the OUTPUT MIX centre detent the reader sees two codes at once.
    double mixFactor = 0.45;
    if (outMix > 0.92)
        mixFactor = 1.0;
    else if (outMix < 0.08)
        mixFactor = 0.0;
    else if (std::abs (outMix - 0.5) < 0.06)
        mixFactor = 0.1;

    // Example: feedback 0.5, x2 off and outMix 1 give 0.725. With inputLevel 1 (soft-limited to
    // 0.932), the result is about 0.676, above the 0.35 the reader needs.
    double s = (feedback >= 0.0 ? 1.0 - 0.55 * std::min (feedback, 1.0) : 1.0) * (x2 ? 0.72 : 1.0) * mixFactor;
    if (hiCut && feedback > 0.01)
        s *= 0.88;
    return s * softLimit (inputLevel);
}

PCM42::Readback PCM42::pass (double code)
{
    // Bypass: the code passes undelayed at full integrity.
    if (pcmOff)
        return { code, 1.0, true };

    if (repeat && captured_)
    {
        // The frozen loop replays at the capture's clock over today's: MANUAL varispeeds it.
        readDelay_ -= (loopRatio_ / clockRatio()) / fs_;
        // While the ring is frozen, the read point moves one sample per sample when the clock
        // ratios agree. When it comes within 2 samples of the newest code, it jumps back by the
        // loop span.
        if (readDelay_ < 2.0 / fs_)
            readDelay_ += loopSpan_;
        return { readFrac (fs_ * readDelay_), inputLevel, true };
    }

    if (repeat && clockPhase_ < 0.02)
    {
        captured_ = true;
        loopRatio_ = clockRatio();
        // The loop is the shortest of the ring's capacity, what has been written, and the range
        // scaled by the clock ratio at capture.
        loopSpan_ = std::min ({ (length_ - 8) / fs_, static_cast<double> (written_) / fs_, rangeMs() * 0.001 * loopRatio_ });
        readDelay_ = delay_ - 1.0 / fs_;
        if (readDelay_ < 2.0 / fs_)
            readDelay_ += loopSpan_;
        return { readFrac (fs_ * readDelay_), inputLevel, true };
    }

    // Leaving repeat releases the loop, so the next repeat captures afresh.
    if (! repeat)
        captured_ = false;
    // Writes happen only on this path, so a captured loop keeps its contents.
    ring_[static_cast<std::size_t> (writeIndex_)] = code;
    if (++writeIndex_ >= length_)
        writeIndex_ = 0;
    written_ = std::min<std::int64_t> (written_ + 1, length_);

    const double delayed = readFrac (delay_ * fs_);
    const double s = integrity();
    // The reader is only reported OK above an integrity of 0.35.
    return { delayed, s, s > 0.35 };
}

void PCM42::jam (double code)
{
    fill_ = code;
    // With written_ at 0, every tap is older than written_, so reads give fill_.
    written_ = 0;
}

double PCM42::readFrac (double delaySamples) const
{
    // A delay of 1 sample reads the newest code, because writeIndex_ points one past it; a value
    // that is not a number also lands on 1.
    const double x = clampOrLow (delaySamples, 1.0, length_ - 4.0);
    double pos = writeIndex_ - x;
    while (pos < 0.0)
        pos += length_;
    const double whole = std::floor (pos);
    const int i = static_cast<int> (whole);
    const double t = pos - whole;

    double y[4];
    for (int k = 0; k < 4; ++k)
    {
        int index = i - 1 + k; // i lies in 0..L-1, so one wrap suffices
        if (index < 0)
            index += length_;
        else if (index >= length_)
            index -= length_;
        // The newest slot has age 1; the slot at writeIndex_ gets age length_. Taps older than
        // written_ read as fill_, so unwritten or pre-jam slots give the jam code.
        int age = writeIndex_ - index;
        if (age <= 0)
            age += length_;
        y[k] = age > written_ ? fill_ : ring_[static_cast<std::size_t> (index)];
    }

    const double ym1 = y[0], y0 = y[1], y1 = y[2], y2 = y[3];
    // Four-point Lagrange cubic between y0 and y1: t = 0 returns y0, and t = 1 returns y1.
    return y0 + t * (y1 - ym1 / 3.0 - y0 / 2.0 - y2 / 6.0)
         + t * t * ((ym1 + y1) / 2.0 - y0)
         + t * t * t * ((y2 - ym1) / 6.0 + (y0 - y1) / 2.0);
}
} // namespace kd::chain
