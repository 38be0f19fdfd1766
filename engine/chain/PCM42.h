#pragma once

#include <cstdint>
#include <vector>

namespace kd
{
struct ChainEngineParams;
}

namespace kd::chain
{
// The digital delay in the timecode readback. The code read off the tape goes into its memory
// and comes back delayed; the synchroniser then bends the capstan until the delayed code matches
// the reference, so sweeping the delay moves the tape. It never carries audio: its front-panel
// audio controls act only on how well the reader can still read the code.
class PCM42
{
public:
    // What the reader gets back for one sample.
    struct Readback
    {
        double code = 0.0;      // delayed code (s)
        double integrity = 1.0; // reader integrity S
        bool readerOk = true;
    };

    // The engine record's delay-unit fields, copied by setParams.
    double park = 93.75; // ms
    bool x2 = false;
    bool memory = false;
    double inputLevel = 1.0;
    double feedback = 0.0;
    bool hiCut = false;
    bool fbInv = false;
    bool dlyInv = false;
    double outMix = 1.0;
    bool pcmOff = false;
    bool repeat = false;
    double sweep = 0.0;
    double depth = 0.0;
    double waveform = 0.0;
    double rate = 0.5; // Hz
    bool envInv = true;
    bool clkMode = false;
    int clkNum = 1;
    int clkDen = 1;

    void prepare (double sampleRate);
    void reset();
    void setParams (const ChainEngineParams& p);

    // LFO, envelope follower, modulator, sweep law and sample clock for one sample, driven by
    // the programme sample. Gives the delay in seconds.
    double advance (double input);

    // The code at the code head goes through the memory (or the repeat loop).
    Readback pass (double code);

    // After a jam the memory counts as empty: every read gives the code at the jam until the
    // newly written code reaches the read position.
    void jam (double code);

    // The memory read at a fractional delay in samples; one sample gives the newest code.
    double readFrac (double delaySamples) const;

    double delay() const { return delay_; }     // s, as the last advance left it
    double rangeMs() const;                     // 1200 ms, doubled by x2 and by memory
    double modulator() const { return mod_; }   // -1..1
    double codeLevel() const { return meter_; } // code-level meter
    double envelope() const { return env_; }
    double sweepWidth() const { return width_; }
    bool loopCaptured() const { return captured_; }
    std::int64_t writtenCount() const { return written_; }
    int ringLength() const { return length_; }

private:
    struct Band
    {
        double fast = 0.0, shortAvg = 0.0, longAvg = 0.0;
    };

    double followEnvelope (double x);
    double clockRatio() const;
    double integrity();

    std::vector<double> ring_;
    double fill_ = 0.0;
    std::int64_t written_ = 0;
    double fs_ = 48000.0;

    double lfoPhase_ = 0.0;
    double mod_ = 0.0;
    double attack_ = 0.0, release_ = 0.0, shortCoef_ = 0.0, longCoef_ = 0.0;
    double split200_ = 0.0, split2500_ = 0.0;
    double lp200_ = 0.0, lp2500_ = 0.0;
    Band bands_[3];
    double env_ = 0.0;
    double widthCoef_ = 0.0;
    double width_ = 1.0;
    double clockPhase_ = 0.0;
    double meter_ = 0.0;

    double readDelay_ = 0.0; // s
    double loopRatio_ = 0.0; // clock ratio at capture
    double loopSpan_ = 0.0;  // s
    bool captured_ = false;

    int length_ = 0;
    int writeIndex_ = 0;

    double delay_ = 0.0; // s
    bool shortDelay_ = false;
    // MANUAL's factor 3^exponent, formed again only when MANUAL or DEPTH move.
    double manualExponent_ = 0.0;
    double manualFactor_ = 1.0;
};
} // namespace kd::chain
