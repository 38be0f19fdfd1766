#include "ChainEngine.h"

#include "ClampOrLow.h"
#include "ExactlyEqual.h"
#include "SineOfTurns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kd
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

// Moves x toward target by at most step per call; a difference that is not a number counts
// as a full step down.
double slew (double x, double target, double step)
{
    return x + clampOrLow (target - x, -step, step);
}

double wrapPhase (double phase)
{
    return phase >= 1.0 ? phase - std::floor (phase) : phase;
}

void followThumb (double& level, double pressure, double pressing, double releasing)
{
    const double target = clampOrLow (pressure, 0.0, 1.0);
    level += (target > level ? pressing : releasing) * (target - level);
}
} // namespace

// The processor treats |vspd - 100| <= 0.001 as home. The engine uses the same relative
// tolerance: a float such as 99.999994 must not keep the servo out while the processor shows 100.
bool ChainEngine::variSpeedHome() const
{
    const double vs = params_.variSpeed;
    return vs >= 0.0 && std::abs (std::min (vs, 200.0) * 0.01 - 1.0) <= 1e-5;
}

// Code on the tape under a head lying headOffset inches after the sync head.
double ChainEngine::tapeSeconds (double headOffset) const
{
    return (tapePos_ - headOffset) / std::max (params_.ips, 0.05) + register_;
}

void ChainEngine::stopWind()
{
    wind_.active = false;
    wind_.excess = 0.0;
}

void ChainEngine::updateVariSpeed()
{
    const bool nearNominal = std::abs (capstan_ - 1.0) < 0.001;
    if (! variSpeedHome())
    {
        vsEngaged_ = true;
        vsReturning_ = false;
        stopWind();
        halted_ = ! referenceRunning_;
    }
    else if (vsEngaged_ && ! vsReturning_)
    {
        vsReturning_ = true;
        halted_ = ! referenceRunning_;
    }
    else if (vsEngaged_)
    {
        // Back at nominal: the synchroniser takes over and holds the tape where it is.
        if (nearNominal)
        {
            vsEngaged_ = vsReturning_ = false;
            captureBacklog_ = true;
            halted_ = false;
        }
        else
        {
            halted_ = ! referenceRunning_;
        }
    }
    else
    {
        if (vsReturning_ && nearNominal)
        {
            vsReturning_ = false;
            captureBacklog_ = true;
        }
        halted_ = false;
    }
}

void ChainEngine::advanceTransport (double input)
{
    if (! prepared_)
        return;
    if (! std::isfinite (input))
        input = 0.0;
    const auto& p = params_;

    mix_ += c15_ * (p.mix - mix_);
    drive_ += c15_ * (p.drive - drive_);
    wetGain_ += c15_ * (p.wetGain - wetGain_);
    bias_ += c15_ * (p.bias - bias_);
    wow_ += c15_ * (p.wow - wow_);
    flutter_ += c15_ * (p.flutter - flutter_);
    scrape_ += c15_ * (p.scrape - scrape_);
    noise_ += c15_ * (p.noise - noise_);
    wetSign_ += c15_ * ((p.invertWet ? -1.0 : 1.0) - wetSign_);
    record_.bias.setFrequency (p.biasFreq);
    record_.bias.level = bias_;

    // The offset is ridden at 0.4 s per second unless a snap asks for it whole.
    if (offsetSnap_)
    {
        riddenOffset_ = p.offset;
        offsetSnap_ = false;
    }
    else
    {
        riddenOffset_ = slew (riddenOffset_, p.offset, 0.4 * dt_);
    }
    servo_.offset = riddenOffset_;

    updateVariSpeed();

    const double delay = pcm_.advance (input);

    if (! halted_)
        refTime_ += 1.0 / refRate_;

    const double codeHead = p.codeHeadRepro ? std::max (p.headGap, 0.0) : 0.0;
    double code = tapeSeconds (codeHead);

    if (reJam_)
    {
        // The code on tape is rewritten to read the reference plus the offset once delayed.
        fadeStartLag_ = audioHeadLag_;
        fadeLeft_ = fadeLength_;
        backlog_ = 0.0;
        captureBacklog_ = false;
        stopWind();
        register_ = riddenOffset_ + refTime_ + delay - (tapePos_ - codeHead) / std::max (p.ips, 0.05);
        code = tapeSeconds (codeHead);
        pcm_.jam (code);
        reJam_ = false;
    }

    const auto back = pcm_.pass (code);

    motorRun_ += (p.dropSync ? c150_ : c200_) * ((p.dropSync ? 0.0 : 1.0) - motorRun_);
    motorRun_ = std::max (motorRun_, 1e-4);
    followThumb (thumbLight_, p.thumbLight, c250_, c80_);
    followThumb (thumbHeavy_, p.thumbHeavy, c250_, c80_);

    // The hand rides the sweep inverted: no drag at the sweep's top, full drag at its bottom.
    const double m = pcm_.modulator();
    const double k = (m < -1.0 || std::isnan (m)) ? 1.0 : 0.5 * (1.0 - std::min (m, 1.0));
    const double thumbFactor = std::max (1.0 - (0.042 * thumbLight_ + 0.17 * thumbHeavy_) * k, 1e-4);

    const double target = capstanTarget (back, thumbFactor);
    capstan_ += (target - capstan_) * dt_ / std::max (p.capstanInertia, 0.002);

    modulateSpeed (thumbFactor * motorRun_ * p.ips * capstan_);
    tapePos_ += speed_ * dt_;

    if (wind_.active)
    {
        wind_.distance -= (speed_ / std::max (p.ips, 0.05) - 1.0) * dt_;
        if (wind_.excess <= 0.0 && speed_ <= (1.0 + p.maxBend) * p.ips)
            stopWind();
    }

    guardPrintRead();

    record_.channel.interpolator.push (input * drive_ * 30000.0);
}

double ChainEngine::capstanTarget (const chain::PCM42::Readback& back, double thumbFactor)
{
    const auto& p = params_;
    if (vsEngaged_)
    {
        servo_.dropLock();
        const double command = vsReturning_ ? 1.0 : (p.variSpeed >= 0.0 ? std::min (p.variSpeed, 200.0) * 0.01 : 0.0);
        vsRatio_ = slew (vsRatio_, command, 0.1 * dt_);
        return halted_ ? 0.0 : vsRatio_;
    }

    if (wind_.active)
    {
        servo_.dropLock();
        // Top speed in 1.5 s, and never faster than the tape can still stop within the distance
        // left (less 0.1 s) at 12 play speeds per second behind the capstan's lag.
        const double candidate = wind_.excess + wind_.rate / 1.5 * dt_;
        const double lag = 12.0 * p.capstanInertia;
        const double brake = std::sqrt (lag * lag + 24.0 * std::max (wind_.distance - 0.1, 0.0)) - lag;
        wind_.excess = std::min ({ brake, candidate, wind_.rate });
        return 1.0 + wind_.excess;
    }

    if (captureBacklog_)
    {
        backlog_ = back.code - (refTime_ + riddenOffset_);
        captureBacklog_ = false;
    }
    vsRatio_ = 1.0;

    if (! servo_.servoEngaged)
    {
        servo_.dropLock();
        return 1.0;
    }

    const double drive = std::abs (capstan_ * motorRun_ * thumbFactor);
    if (back.readerOk && back.integrity > 0.25 && drive > 0.1 && drive < 60.0)
        return servo_.chase (refTime_ + backlog_ + riddenOffset_ - back.code);
    return servo_.freewheel();
}

// The machine's own residual flutter plus the WOW, FLUTTER and SCRAPE knobs.
void ChainEngine::modulateSpeed (double v)
{
    const double b = std::max (v, 0.05) / 30.0;
    wowPhase_ = wrapPhase (wowPhase_ + 0.85 * b * dt_);
    flutterPhase_ = wrapPhase (flutterPhase_ + 11.3 * b * dt_);
    scrapePhase_ = wrapPhase (scrapePhase_ + 1900.0 * b * dt_);

    const double white = noiseGen_.next();
    noiseLp_ += noiseCoef_ * (white - noiseLp_);

    // 0.06 % at 7.5 ips, 0.04 % at 15 ips, 0.03 % at 30 ips.
    const double s = clampOrLow (v, 7.5, 30.0);
    const double r = (s >= 15.0 ? 0.04 - 0.01 * std::log2 (s / 15.0) : 0.06 - 0.02 * std::log2 (s / 7.5)) * 0.01;

    // sin (a) and sin (2.37 a + 0.7) for a = 2 pi x the wow phase, and so on, in turns.
    const double w = wowPhase_, f = flutterPhase_;
    const double wowTerm = (0.9 * sineOfTurns (w) + 0.35 * sineOfTurns (wrapPhase (2.37 * w + 0.7 / twoPi))) * (0.2 * r + 0.0005 * wow_);
    const double flutterTerm = (0.7 * sineOfTurns (f) + 0.3 * sineOfTurns (wrapPhase (3.1 * f + 1.9 / twoPi))) * (1.05 * r + 0.0002 * flutter_);
    // Without SCRAPE the term is zero whatever the sine: it is not formed.
    const double scrapeTerm = exactlyEqual (scrape_, 0.0) ? 0.0 : scrape_ * sineOfTurns (scrapePhase_) * (white - noiseLp_) * 3e-5;
    speed_ = v * (1.0 + wowTerm + flutterTerm + scrapeTerm);
}

// Keeps the audio head behind the print head during a vari-speed run, and gives the print-speed
// ratio the reproduce side needs while the tape runs off nominal.
void ChainEngine::guardPrintRead()
{
    const auto& p = params_;
    const double play = std::max (p.ips, 0.05);
    double history = static_cast<double> (store_.printRing.size()) - tape::PrintStore::kReadMargin;

    if (vsEngaged_)
    {
        dwell_.store (0.0, std::memory_order_relaxed);
        const double audioCode = tapeSeconds (p.audioHeadRepro ? p.headGap : 0.0);
        const double d = (refTime_ - audioCode + latency_ - recordDelay_) * fs_ + 1.0;
        if (store_.reelInUse)
            history = std::max (history, static_cast<double> (store_.reelHeld()) - tape::PrintStore::kReadMargin);

        double ahead = 1.0;
        if (d > history)
        {
            // The print head has caught up with unplayed tape: skip forward past what was lost.
            register_ += (d - history + std::max (std::min (history / 8.0, fs_), 1.0)) / fs_;
            catchUpLatch_ = false;
        }
        else
        {
            // Within 33 samples of the print head (plus a 10 ms ramp) the excess over play
            // speed is taken back, so the audio head cannot overtake the record head.
            ahead = clampOrLow ((d - 33.0) / std::max (0.01 * fs_, 1.0), 0.0, 1.0);
            register_ -= (1.0 - ahead) * std::max (speed_ / play - 1.0, 0.0) / fs_;
            if (ahead < 1.0)
            {
                const bool fast = p.variSpeed >= 0.0 && std::min (p.variSpeed, 200.0) * 0.01 > 1.0;
                if (fast && ! catchUpLatch_)
                    ++catchUpCount_;
                catchUpLatch_ = fast;
            }
            else
            {
                catchUpLatch_ = false;
            }
        }
        printLatch_ = true;
        printRatio_ = std::max (kPrintFloor, 1.0 + (capstan_ - 1.0) * ahead);
        return;
    }

    if (variSpeedHome() && ! vsReturning_ && ! captureBacklog_ && ! wind_.active)
    {
        const double back = std::max (1.0 + (audioHeadLag_ + latency_ - recordDelay_) * fs_, 33.0);
        const double dwell = back <= history / 2.0 ? dwell_.load (std::memory_order_relaxed) + dt_ : 0.0;
        dwell_.store (dwell, std::memory_order_relaxed);
    }
    else
    {
        dwell_.store (0.0, std::memory_order_relaxed);
    }
    catchUpLatch_ = false;

    if (wind_.active)
    {
        printLatch_ = true;
        printRatio_ = std::max (kPrintFloor, capstan_);
    }
    else if (std::abs (capstan_ - 1.0) < 0.001)
    {
        printLatch_ = false;
        printRatio_ = 1.0;
    }
    else
    {
        printRatio_ = printLatch_ ? std::max (kPrintFloor, capstan_) : 1.0;
    }
}
} // namespace kd
