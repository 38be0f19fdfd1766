#include "ChainEngine.h"

#include "ExactlyEqual.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kd
{
namespace
{
double smoothing (double seconds, double fs)
{
    return 1.0 - std::exp (-1.0 / (seconds * fs));
}
} // namespace

ChainEngine::ChainEngine() = default;

void ChainEngine::prepare (double sampleRate)
{
    fs_ = sampleRate;
    dt_ = 1.0 / sampleRate;
    // The record side is sized here, never on the audio thread: the factor the record asks for
    // (always 8 from the processor) takes effect at the next prepare.
    oversampling_ = params_.oversampling >= 1 && params_.oversampling <= 32 ? params_.oversampling : 8;
    refRate_ = sampleRate;
    refTime_ = 0.0;

    pcm_.prepare (sampleRate);
    servo_.prepare (sampleRate);

    capstan_ = 1.0;
    tapePos_ = 0.0;
    wowPhase_ = flutterPhase_ = scrapePhase_ = 0.0;
    noiseLp_ = 0.0;
    noiseCoef_ = 1.0 - std::exp (-2.0 * std::numbers::pi * 900.0 / sampleRate);

    wet_.prepare (sampleRate);
    dryChain_.prepare (sampleRate);
    hiss_.prepare (sampleRate);

    cap_.prepare (sampleRate);

    prepareRecord();

    c15_ = smoothing (0.015, sampleRate);
    c150_ = smoothing (0.15, sampleRate);
    c200_ = smoothing (0.2, sampleRate);
    c250_ = smoothing (0.25, sampleRate);
    c80_ = smoothing (0.08, sampleRate);
    fadeLength_ = std::max (1, static_cast<int> (0.01 * sampleRate));

    store_.prepare (sampleRate); // print and dry rings; any reel is dropped
    kernel_.build();
    buildAlignCache();

    prepared_ = true;
    reset();
}

void ChainEngine::reset()
{
    refTime_ = 0.0;
    pcm_.reset();
    servo_.reset();

    capstan_ = 1.0;
    tapePos_ = 0.0;
    wowPhase_ = flutterPhase_ = scrapePhase_ = 0.0;
    noiseLp_ = 0.0;

    wet_.reset();
    dryChain_.reset();
    cap_.reset();
    hiss_.reset();
    record_.reset();
    store_.reset();

    speed_ = params_.ips;
    fadeLeft_ = 0;
    vsEngaged_ = vsReturning_ = halted_ = false;
    captureBacklog_ = false;
    backlog_ = 0.0;
    catchUpLatch_ = false;
    catchUpCount_ = 0;
    register_ = 0.0;
    motorRun_ = 1.0;
    thumbLight_ = thumbHeavy_ = 0.0;
    vsRatio_ = 1.0;
    printRatio_ = 1.0;
    wind_ = {};
    printLatch_ = false;
    riddenOffset_ = params_.offset;
    offsetSnap_ = true;
    dwell_.store (0.0, std::memory_order_relaxed);
    reJam_ = false;

    mix_ = params_.mix;
    drive_ = params_.drive;
    wetGain_ = params_.wetGain;
    bias_ = params_.bias;
    wow_ = params_.wow;
    flutter_ = params_.flutter;
    scrape_ = params_.scrape;
    noise_ = params_.noise;
    wetSign_ = params_.invertWet ? -1.0 : 1.0;
}

void ChainEngine::setParams (const Params& p)
{
    // A new tape speed puts new code under the heads: jam on the next sample.
    if (! exactlyEqual (p.ips, params_.ips))
        reJam_ = true;

    params_ = p;

    pcm_.setParams (p);
    servo_.setParams (p);

    record_.magnetics.load (p.stock);
    fluxMs_ = record_.magnetics.ja.ms;
    record_.bias.setFrequency (p.biasFreq);
    record_.bias.level = p.bias;

    const auto geometry = tape::AlignCache::stockGeometry (p.geometry, p.stock);
    wet_.setGeometry (geometry);
    dryChain_.setGeometry (geometry);

    // Before prepare there is no kernel or cache to align with; prepare voids the key anyway.
    if (prepared_ && ! alignKey_.matches (p.eqCurve, p.ips, p.stock))
    {
        alignKey_ = { p.eqCurve, p.ips, p.stock };
        align();
    }
    record_.channel.deemphasis.update (p.eqCurve, p.ips);

    const double seconds = p.live ? 0.02 : p.headGap / std::max (p.ips, 0.05) + 0.03;
    latency_ = std::ceil (fs_ * seconds) / fs_;
}

// Record side at the oversampling factor in use, and its delay in reference time. Designs made
// for another rate are void, so the next setParams aligns again whatever its key.
void ChainEngine::prepareRecord()
{
    record_.prepare (fs_, oversampling_);
    updateRecordDelay();
    alignKey_ = {};
}

void ChainEngine::buildAlignCache()
{
    if (cache_ == nullptr || ! exactlyEqual (cache_->rate, fs_) || cache_->oversampling != oversampling_)
        cache_ = tape::AlignCache::shared (fs_, oversampling_);
}

// New curve, speed or stock: both reproduce EQs and the record equalisation follow, copied from
// the cache for the default head, fitted otherwise.
void ChainEngine::align()
{
    const auto& p = params_;
    auto& recordEq = record_.channel.eq;
    if (const auto slot = tape::AlignCache::slotFor (p.eqCurve, p.ips, p.stock, p.geometry))
    {
        wet_.adoptAlignment (cache_->alignment (*slot));
        dryChain_.adoptAlignment (cache_->alignment (*slot));
        recordEq.adopt (cache_->recordSet (*slot));
        return;
    }

    const auto curve = p.eqCurve == 1 ? tape::TapeEQ::Curve::ccir : tape::TapeEQ::Curve::nab;
    const tape::ReaderResponse reader { &kernel_, fs_ };
    wet_.align (curve, p.ips, ReproChain::outputCorner (fs_), reader);
    dryChain_.align (curve, p.ips, ReproChain::outputCorner (fs_), reader);
    if (! recordEq.isFor (p.eqCurve, p.ips, fs_))
        recordEq.design (p.eqCurve, p.ips, fs_, oversampling_);
}

void ChainEngine::runRecord() noexcept
{
    if (prepared_ && ! halted_ && oversampling_ > 0)
        record_.run();
}

// The record stage's own delay in reference time: the interpolator's 15 samples and half the
// decimator's length at the record-side rate.
void ChainEngine::updateRecordDelay()
{
    recordDelay_ = 15.0 / fs_ + 139.5 / (fs_ * oversampling_);
}

long ChainEngine::latencySamples() const
{
    return std::lround (latency_ * fs_);
}

void ChainEngine::requestWind()
{
    const double b = backlog_;
    backlog_ = 0.0;
    captureBacklog_ = false;
    if (b <= -1.0 && params_.windRate > 0.0)
        wind_ = { true, params_.windRate, -b, 0.0 };
}
} // namespace kd
