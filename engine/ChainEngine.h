#pragma once

#include "EngineParams.h"
#include "GestureCap.h"
#include "chain/PCM42.h"
#include "chain/Servo.h"
#include "tape/AlignCache.h"
#include "tape/PrintKernel.h"
#include "tape/PrintStore.h"
#include "tape/RecordSide.h"
#include "tape/ReproChain.h"
#include "tape/TapeHiss.h"
#include "tape/Xorshift32.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace kd
{
// One channel of the studio chain: timecode and servo, transport, delay unit, record side,
// print ring, reproduce side and dry path. Plain and single-threaded: one thread drives it, and
// nothing after prepare allocates.
class ChainEngine
{
public:
    using Params = ChainEngineParams;
    using GestureCap = kd::GestureCap;
    using ReproChain = tape::ReproChain;

    // Top excess speed of a wind, as a multiple of play speed, by chase speed FAST, NORM, SLOW.
    static constexpr double kWindRate[3] = { 21.3, 5.75, 2.55 };

    ChainEngine();
    ChainEngine (const ChainEngine&) = delete;
    ChainEngine& operator= (const ChainEngine&) = delete;

    void prepare (double sampleRate);
    void reset();
    void setParams (const Params& p);

    // Per-sample steps, in this order; before prepare they do nothing (and read silence).

    // First per-sample step: reference, offset ride, servo, LOCK, capstan and tape, and the
    // delay unit in the code readback. The input is the channel's programme sample.
    void advanceTransport (double input);

    // The record stage of a mono engine, with its own magnetics: nothing while halted.
    void runRecord() noexcept;

    // After the record stage: the input goes to the dry ring and the decimated magnetisation
    // onto the print (nothing is printed while halted).
    void finishPrint (double input);

    // The print at a position in print samples; silence where neither the ring nor the reel
    // holds it.
    double readPrint (double position) const;

    // The tape under the audio head through the wet reproduce chain, and the dry source: the
    // input delayed by the latency, or the same tape read at zero offset.
    void readWetDry (double& wet, double& dry);

    // One whole sample of a mono channel: transport, record, print, reproduce, spool-by ceiling
    // and MIX. Silence before prepare.
    double processSample (double input);

    // Written by the processor between blocks.
    void setReferenceRunning (bool running) { referenceRunning_ = running; }
    void setReferenceTime (double seconds) { refTime_ = seconds; }
    void requestJam() { reJam_ = true; }
    void requestOffsetSnap() { offsetSnap_ = true; }
    // Zero chase: the captured backlog is cleared; a large one is wound off at the wind rate.
    void requestWind();

    // Read between blocks.
    const Params& params() const { return params_; }
    double sampleRate() const { return fs_; }
    int oversampling() const { return oversampling_; }
    bool prepared() const { return prepared_; }
    bool locked() const { return servo_.locked(); }
    double trackingError() const { return servo_.error(); } // s
    double referenceTime() const { return refTime_; }       // s
    bool referenceRunning() const { return referenceRunning_; }
    double transportSpeed() const { return speed_; } // ips
    double tapePosition() const { return tapePos_; } // inches
    double capstanRatio() const { return capstan_; }
    double motorRun() const { return motorRun_; }
    double thumbLight() const { return thumbLight_; }
    double thumbHeavy() const { return thumbHeavy_; }
    double riddenOffset() const { return riddenOffset_; } // s
    double variSpeedRatio() const { return vsRatio_; }
    bool variSpeedEngaged() const { return vsEngaged_; }
    bool halted() const { return halted_; }
    double backlog() const { return backlog_; } // s
    bool windActive() const { return wind_.active; }
    double windExcess() const { return wind_.excess; }
    bool jamPending() const { return reJam_; }
    double latency() const { return latency_; } // s
    long latencySamples() const;
    double recordDelay() const { return recordDelay_; }   // s
    double audioHeadLag() const { return audioHeadLag_; } // s
    double printSpeedRatio() const { return printRatio_; }
    std::uint64_t catchUpCount() const { return catchUpCount_; }
    double dwellTime() const { return dwell_.load (std::memory_order_relaxed); } // s
    double smoothedMix() const { return mix_; }
    const chain::PCM42& delayUnit() const { return pcm_; }
    const chain::Servo& servo() const { return servo_; }
    const GestureCap& ceiling() const { return cap_; }

    // The record side, for a stereo pair's fused record steps.
    tape::RecordSide& recordSide() { return record_; }
    const tape::RecordSide& recordSide() const { return record_; }

    // Print ring, dry ring and vari-speed reel; the processor attaches and frees the reel.
    tape::PrintStore& printStore() { return store_; }
    const tape::PrintStore& printStore() const { return store_; }
    const ReproChain& wetChain() const { return wet_; }
    const ReproChain& dryChain() const { return dryChain_; }

private:
    struct Wind
    {
        bool active = false;
        double rate = 0.0;     // multiple of play speed
        double distance = 0.0; // s of programme left
        double excess = 0.0;   // multiple of play speed
    };

    void prepareRecord();
    void updateRecordDelay();
    void buildAlignCache();
    void align();
    bool variSpeedHome() const;
    void updateVariSpeed();
    double capstanTarget (const chain::PCM42::Readback& back, double thumbFactor);
    void modulateSpeed (double v);
    void guardPrintRead();
    double tapeSeconds (double headOffset) const;
    void stopWind();

    Params params_;
    bool prepared_ = false;

    // Rates.
    double fs_ = 48000.0;
    double dt_ = 1.0 / 48000.0;
    int oversampling_ = 8;

    // Transport.
    double refRate_ = 48000.0;
    double refTime_ = 0.0;
    double speed_ = 15.0;
    double tapePos_ = 0.0;
    double register_ = 0.0; // code on tape at position p is p / ips + register
    double capstan_ = 1.0;
    double motorRun_ = 1.0;
    double thumbLight_ = 0.0;
    double thumbHeavy_ = 0.0;
    double vsRatio_ = 1.0;
    bool vsEngaged_ = false;
    bool vsReturning_ = false;
    bool halted_ = false;
    bool referenceRunning_ = true;
    bool captureBacklog_ = false;
    double backlog_ = 0.0;
    Wind wind_;
    double riddenOffset_ = 0.0;
    bool offsetSnap_ = true;
    bool reJam_ = false;
    bool catchUpLatch_ = false;
    std::uint64_t catchUpCount_ = 0;
    std::atomic<double> dwell_ { 0.0 };
    bool printLatch_ = false;
    double printRatio_ = 1.0;
    static constexpr double kPrintFloor = 0.5011872336272722; // -6 dB
    double latency_ = 0.0;
    double recordDelay_ = 0.0;
    double audioHeadLag_ = 0.0;
    double fadeStartLag_ = 0.0;
    int fadeLeft_ = 0;
    int fadeLength_ = 480;

    // Smoothed controls.
    double mix_ = 0.5, drive_ = 1.0, wetGain_ = 1.0, bias_ = 0.55;
    double wow_ = 0.0, flutter_ = 0.0, scrape_ = 0.0, noise_ = 0.0;
    double wetSign_ = 1.0;
    double c15_ = 0.0, c150_ = 0.0, c200_ = 0.0, c250_ = 0.0, c80_ = 0.0;

    chain::PCM42 pcm_;
    chain::Servo servo_;
    tape::RecordSide record_;
    double fluxMs_ = 350000.0; // the stock's Ms, which normalises the reproduced flux

    tape::PrintStore store_;
    tape::PrintKernel kernel_;
    ReproChain wet_;
    ReproChain dryChain_;
    std::shared_ptr<const tape::AlignCache> cache_;
    tape::AlignKey alignKey_; // none at construction, so the first setParams aligns
    tape::TapeHiss hiss_;

    // Modulation.
    double wowPhase_ = 0.0, flutterPhase_ = 0.0, scrapePhase_ = 0.0;
    double noiseLp_ = 0.0;
    double noiseCoef_ = 0.0;
    tape::Xorshift32 noiseGen_ { 0x9e3779b9u };

    GestureCap cap_;
};
} // namespace kd
