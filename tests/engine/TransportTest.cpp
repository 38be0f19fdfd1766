#include "EngineFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kd::ChainEngine;
using kd::test::EngineRig;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Brings a rig to LOCK after its cold start, and a second more.
void lock (EngineRig& rig)
{
    ASSERT_GT (rig.secondsToLock (10.0), 0.0);
    rig.run (1.0);
}

// A vari-speed run and the return to 100 %: the tape it left behind is captured as the backlog.
void leaveBacklog (EngineRig& rig, double variSpeed, double runSeconds, double returnSeconds)
{
    rig.params.variSpeed = variSpeed;
    rig.set();
    rig.run (runSeconds);
    rig.params.variSpeed = 100.0;
    rig.set();
    rig.run (returnSeconds);
    ASSERT_FALSE (rig.engine.variSpeedEngaged());
}
} // namespace

TEST (Transport, LatencyDependsOnlyOnTapeSpeedAndLive)
{
    struct Case
    {
        double fs, ips;
        bool live;
        long samples;
    };
    const Case cases[] = {
        { 48000.0, 15.0, false, 5940 },  // 0.12375 s
        { 48000.0, 7.5, false, 10440 },  // 0.2175 s
        { 48000.0, 30.0, false, 3690 },  // 0.076875 s
        { 48000.0, 15.0, true, 960 },    // 20 ms at any speed
        { 48000.0, 7.5, true, 960 },
        { 44100.0, 15.0, false, 5458 },  // 5457.375 rounded up
        { 44100.0, 30.0, false, 3391 },
        { 96000.0, 30.0, false, 7380 },
        { 96000.0, 7.5, true, 1920 },
    };
    for (const auto& c : cases)
    {
        ChainEngine e;
        e.prepare (c.fs);
        ChainEngine::Params p;
        p.ips = c.ips;
        p.live = c.live;
        e.setParams (p);
        EXPECT_EQ (e.latencySamples(), c.samples) << c.fs << " Hz, " << c.ips << " ips, live " << c.live;
        EXPECT_DOUBLE_EQ (e.latency(), static_cast<double> (c.samples) / c.fs);
        // The record stage's own delay: 15 samples plus half the decimator at 8x.
        EXPECT_DOUBLE_EQ (e.recordDelay(), 15.0 / c.fs + 139.5 / (8.0 * c.fs));
    }
}

TEST (Transport, LocksAfterAColdStartAndAfterAJam)
{
    EngineRig rig;
    const double cold = rig.secondsToLock (10.0);
    EXPECT_GT (cold, 1.0); // a cold start chases the parked delay first
    EXPECT_LT (cold, 5.0);

    // Once locked it holds through the Default sweep.
    rig.run (10.0, [] (const ChainEngine& e) { ASSERT_TRUE (e.locked()); });

    // A jam puts the code right but empties the delay memory: LOCK drops, then returns once the
    // new code has come through the delay and the confirm time has passed.
    rig.engine.requestJam();
    rig.run (1.0 / 48000.0);
    EXPECT_FALSE (rig.engine.jamPending());
    EXPECT_FALSE (rig.engine.locked());
    const double afterJam = rig.secondsToLock (5.0);
    EXPECT_GT (afterJam, 0.09375 + 0.1);
    EXPECT_LT (afterJam, 0.5);
}

TEST (Transport, TapeSpeedChangeJamsOnTheNextSample)
{
    EngineRig rig;
    rig.set();
    EXPECT_FALSE (rig.engine.jamPending());
    rig.params.ips = 30.0;
    rig.set();
    EXPECT_TRUE (rig.engine.jamPending());
    rig.set();
    EXPECT_TRUE (rig.engine.jamPending());
    rig.run (1.0 / 48000.0);
    EXPECT_FALSE (rig.engine.jamPending());
    EXPECT_GT (rig.secondsToLock (2.0), 0.0);
    rig.run (2.0);
    EXPECT_NEAR (rig.engine.transportSpeed(), 30.0, 0.1);
}

TEST (Transport, LockWindowOnTheEngine)
{
    // A snapped offset moves the error at once: inside the 13.3 ms window LOCK holds, outside it drops.
    struct Case
    {
        double step;
        bool staysLocked;
    };
    for (const auto& c : { Case { 0.010, true }, Case { -0.010, true }, Case { 0.020, false }, Case { -0.020, false } })
    {
        EngineRig rig;
        lock (rig);
        rig.params.offset = c.step;
        rig.set();
        rig.engine.requestOffsetSnap();
        rig.run (1.0 / 48000.0);
        EXPECT_EQ (rig.engine.locked(), c.staysLocked) << c.step;
        EXPECT_GT (rig.secondsToLock (10.0), 0.0) << c.step;
        rig.run (5.0);
        EXPECT_NEAR (rig.engine.trackingError(), 0.0, 0.002) << c.step;
    }
}

TEST (Transport, NoLockWhileDropSyncIsHeld)
{
    EngineRig rig;
    lock (rig);
    rig.params.dropSync = true;
    rig.set();
    rig.run (0.3);
    EXPECT_NEAR (rig.engine.motorRun(), std::exp (-2.0), 0.01); // 150 ms time constant
    rig.run (5.0, [] (const ChainEngine& e) { ASSERT_FALSE (e.locked()); });
    EXPECT_DOUBLE_EQ (rig.engine.motorRun(), 1e-4);
    EXPECT_LT (rig.engine.transportSpeed(), 0.01);

    rig.params.dropSync = false;
    rig.set();
    rig.run (0.2);
    EXPECT_NEAR (rig.engine.motorRun(), 1.0 - std::exp (-1.0), 0.01); // 200 ms to start
    EXPECT_GT (rig.secondsToLock (30.0), 0.0);
}

TEST (Transport, OffsetIsRiddenAtFourTenthsOfASecondPerSecond)
{
    EngineRig rig;
    rig.run (0.5);
    rig.params.offset = 0.1;
    rig.set();
    rig.run (0.125);
    EXPECT_NEAR (rig.engine.riddenOffset(), 0.05, 1e-9);
    rig.run (0.125);
    EXPECT_NEAR (rig.engine.riddenOffset(), 0.1, 1e-9);

    // A snap request, or a reset, takes the new offset whole.
    rig.params.offset = -0.2;
    rig.set();
    rig.engine.requestOffsetSnap();
    rig.run (1.0 / 48000.0);
    EXPECT_EQ (rig.engine.riddenOffset(), -0.2);
    rig.params.offset = 0.3;
    rig.set();
    rig.engine.reset();
    EXPECT_EQ (rig.engine.riddenOffset(), 0.3);
}

TEST (Transport, VariSpeedSlewsHaltsAndHandsBackToTheServo)
{
    EngineRig rig;
    lock (rig);
    rig.params.variSpeed = 50.0;
    rig.set();
    rig.run (2.5, [] (const ChainEngine& e) { ASSERT_FALSE (e.locked()); });
    EXPECT_TRUE (rig.engine.variSpeedEngaged());
    EXPECT_NEAR (rig.engine.variSpeedRatio(), 0.75, 1e-6); // a tenth of play speed per second
    rig.run (2.5);
    EXPECT_NEAR (rig.engine.variSpeedRatio(), 0.5, 1e-6);
    rig.run (0.5);
    EXPECT_NEAR (rig.engine.transportSpeed() / 15.0, 0.5, 1e-3);

    // Host stopped during the run: reference and tape stand still.
    rig.engine.setReferenceRunning (false);
    rig.run (0.5);
    EXPECT_TRUE (rig.engine.halted());
    const double q = rig.engine.referenceTime();
    const double pos = rig.engine.tapePosition();
    rig.run (1.0);
    EXPECT_EQ (rig.engine.referenceTime(), q);
    EXPECT_NEAR (rig.engine.tapePosition(), pos, 1e-6);
    rig.engine.setReferenceRunning (true);

    // Back at 100 %: the ratio climbs at 0.1 per second, and the servo takes over near nominal
    // with the tape left behind as the backlog.
    rig.params.variSpeed = 100.0;
    rig.set();
    rig.run (2.5);
    EXPECT_TRUE (rig.engine.variSpeedEngaged());
    EXPECT_NEAR (rig.engine.variSpeedRatio(), 0.75, 1e-3);
    EXPECT_FALSE (rig.engine.locked());
    rig.run (3.0);
    EXPECT_FALSE (rig.engine.variSpeedEngaged());
    EXPECT_LT (rig.engine.backlog(), -2.0);
    EXPECT_GT (rig.secondsToLock (10.0), 0.0);
}

TEST (Transport, VariSpeedHomeToleranceMatchesTheProcessor)
{
    // A float automation value of 99.999994 is home, as the processor shows it.
    struct Case
    {
        double variSpeed;
        bool run;
    };
    const Case cases[] = {
        { 100.0, false },
        { static_cast<double> (99.999994f), false },
        { static_cast<double> (100.000008f), false },
        { 99.99, true },
        { 100.01, true },
        { 50.0, true },
        { -5.0, true },
        { notANumber, true },
    };
    for (const auto& c : cases)
    {
        auto p = kd::test::defaultLikeRecord();
        p.variSpeed = c.variSpeed;
        EngineRig rig (p);
        rig.run (0.01);
        EXPECT_EQ (rig.engine.variSpeedEngaged(), c.run) << c.variSpeed;
        if (! c.run)
        {
            EXPECT_GT (rig.secondsToLock (10.0), 0.0) << c.variSpeed;
        }
    }
}

TEST (Transport, WindShuttlesTheTapeHome)
{
    // A vari-speed run at 50 % leaves about five seconds of tape behind. SLOW reaches its top
    // speed, 3.55 times play speed, in 1.5 s; FAST is held below 22.3 by the brake limit, the
    // speed from which the tape can still stop in the distance left.
    struct Case
    {
        int chase;
        double chaseMul;
        bool reachesTop;
    };
    for (const auto& c : { Case { 2, 12.0, true }, Case { 0, 2.0, false } })
    {
        const double rate = ChainEngine::kWindRate[c.chase];
        auto p = kd::test::defaultLikeRecord();
        p.chaseMul = c.chaseMul;
        p.windRate = rate;
        EngineRig rig (p);
        lock (rig);
        leaveBacklog (rig, 50.0, 8.0, 6.0);
        const double backlog = rig.engine.backlog();
        ASSERT_LT (backlog, -3.0);

        rig.engine.requestWind();
        EXPECT_EQ (rig.engine.backlog(), 0.0);
        ASSERT_TRUE (rig.engine.windActive());
        const double startPos = rig.engine.tapePosition();
        const double startRef = rig.engine.referenceTime();
        double topExcess = 0.0, topRatio = 0.0, lastExcess = 0.0, steepest = 0.0;
        rig.run (10.0, [&] (const ChainEngine& e) {
            if (e.windActive())
            {
                ASSERT_FALSE (e.locked());
            }
            topExcess = std::max (topExcess, e.windExcess());
            topRatio = std::max (topRatio, e.capstanRatio());
            steepest = std::max (steepest, (e.windExcess() - lastExcess) * 48000.0);
            lastExcess = e.windExcess();
        });
        EXPECT_LE (topExcess, rate) << c.chase;
        EXPECT_NEAR (steepest, rate / 1.5, 1e-6 * rate) << c.chase; // rises at rate/1.5 per second
        if (c.reachesTop)
        {
            EXPECT_NEAR (topExcess, rate, 1e-9) << c.chase;
            EXPECT_NEAR (topRatio, 1.0 + rate, 1e-3) << c.chase;
        }
        else
        {
            EXPECT_LT (topRatio, 0.8 * (1.0 + rate)) << c.chase;
        }
        EXPECT_FALSE (rig.engine.windActive()) << c.chase;

        // The tape has made up the backlog: it ran the reference's time plus the distance.
        const double programmeRun = (rig.engine.tapePosition() - startPos) / 15.0;
        const double referenceRun = rig.engine.referenceTime() - startRef;
        EXPECT_NEAR (programmeRun - referenceRun, -backlog, 0.2) << c.chase;
        EXPECT_GT (rig.secondsToLock (30.0), 0.0) << c.chase;
    }
}

TEST (Transport, SmallBacklogIsClearedWithoutAWind)
{
    EngineRig rig;
    lock (rig);
    leaveBacklog (rig, 90.0, 2.0, 2.0);
    ASSERT_LT (rig.engine.backlog(), -0.05);
    ASSERT_GT (rig.engine.backlog(), -1.0);
    rig.engine.requestWind();
    EXPECT_EQ (rig.engine.backlog(), 0.0);
    EXPECT_FALSE (rig.engine.windActive());
}

TEST (Transport, ThumbsDragTheReelAgainstTheSweep)
{
    // Crystal transport (TC SOURCE TAPE) so that nothing corrects the drag; a slow square LFO holds
    // the sweep at its top for 10 s and then at its bottom.
    struct Case
    {
        double light, heavy;
        double top, bottom; // speed over play speed
    };
    const Case cases[] = {
        { 1.0, 0.0, 1.0, 0.958 },
        { 0.0, 1.0, 1.0, 0.83 },
        { 1.0, 1.0, 1.0, 0.788 },
        { 0.5, 0.0, 1.0, 0.979 },
        { 3.0, -1.0, 1.0, 0.958 }, // pressures are clamped to 0..1
        { notANumber, 0.0, 1.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        auto p = kd::test::defaultLikeRecord();
        p.servoEngaged = false;
        p.waveform = 1.0;
        p.rate = 0.05;
        p.thumbLight = c.light;
        p.thumbHeavy = c.heavy;
        EngineRig rig (p);
        rig.run (9.0);
        EXPECT_FALSE (rig.engine.locked());
        EXPECT_NEAR (rig.engine.transportSpeed() / 15.0, c.top, 2e-3) << c.light << " " << c.heavy;
        rig.run (10.0);
        EXPECT_NEAR (rig.engine.transportSpeed() / 15.0, c.bottom, 2e-3) << c.light << " " << c.heavy;
    }
}

TEST (Transport, ResidualFlutterFollowsTapeSpeed)
{
    // With every modulation knob at 0 the machine still flutters: 0.06 % at 7.5 ips, 0.04 % at 15,
    // 0.03 % at 30. The wow and flutter terms together peak near 1.3 times that.
    for (const auto& [ips, r] : { std::pair { 7.5, 0.0006 }, std::pair { 15.0, 0.0004 }, std::pair { 30.0, 0.0003 } })
    {
        auto p = kd::test::defaultLikeRecord();
        p.servoEngaged = false;
        p.ips = ips;
        EngineRig rig (p);
        double peak = 0.0;
        rig.run (20.0, [&] (const ChainEngine& e) { peak = std::max (peak, std::abs (e.transportSpeed() / ips - 1.0)); });
        EXPECT_GT (peak, 0.8 * r) << ips;
        EXPECT_LT (peak, 1.3 * r) << ips;
    }
}

TEST (Transport, NonNumbersTakeDefinedValues)
{
    struct Case
    {
        const char* what;
        void (*spoil) (ChainEngine::Params&);
        double delay; // s, after a second
    };
    const double p = 0.09375, r3 = std::sqrt (3.0);
    const Case cases[] = {
        { "park", [] (ChainEngine::Params& q) { q.park = notANumber; }, 0.0001 },
        { "sweep", [] (ChainEngine::Params& q) { q.sweep = notANumber; }, p / r3 },
        { "rate", [] (ChainEngine::Params& q) { q.rate = notANumber; q.depth = 10.0; q.feedback = 0.0; }, p * (1.0 + 5.0 / 6.0 * std::sin (2.0 * std::numbers::pi * 0.05)) },
        { "offset", [] (ChainEngine::Params& q) { q.offset = notANumber; }, p },
        { "variSpeed", [] (ChainEngine::Params& q) { q.variSpeed = notANumber; }, p },
        { "thumbs", [] (ChainEngine::Params& q) { q.thumbLight = notANumber; q.thumbHeavy = notANumber; }, p },
        { "waveform", [] (ChainEngine::Params& q) { q.waveform = notANumber; }, p },
    };
    for (const auto& c : cases)
    {
        auto rec = kd::test::defaultLikeRecord();
        rec.park = 93.75;
        rec.depth = 0.0;
        c.spoil (rec);
        EngineRig rig (rec);
        rig.run (1.0, [&] (const ChainEngine& e) {
            ASSERT_TRUE (std::isfinite (e.transportSpeed())) << c.what;
            ASSERT_TRUE (std::isfinite (e.tapePosition())) << c.what;
            ASSERT_TRUE (std::isfinite (e.capstanRatio())) << c.what;
        });
        EXPECT_NEAR (rig.engine.delayUnit().delay(), c.delay, 1e-9) << c.what;
    }

    // A ridden offset that is not a number rides down at the slew rate.
    auto rec = kd::test::defaultLikeRecord();
    EngineRig rig (rec);
    rig.run (0.01);
    rig.params.offset = notANumber;
    rig.set();
    rig.run (0.5);
    EXPECT_NEAR (rig.engine.riddenOffset(), -0.2, 1e-9);
    EXPECT_TRUE (std::isfinite (rig.engine.capstanRatio()));

    // A sample that is not a number counts as silence.
    EngineRig clean (rec), spoilt (rec);
    for (long i = 0; i < 48000; ++i)
    {
        const double x = kd::test::programme (i, 48000.0);
        clean.engine.advanceTransport (i % 100 == 0 ? 0.0 : x);
        spoilt.engine.advanceTransport (i % 100 == 0 ? (i % 200 == 0 ? notANumber : std::numeric_limits<double>::infinity()) : x);
    }
    EXPECT_EQ (clean.engine.transportSpeed(), spoilt.engine.transportSpeed());
    EXPECT_EQ (clean.engine.delayUnit().envelope(), spoilt.engine.delayUnit().envelope());
}

TEST (Transport, NothingRunsBeforePrepare)
{
    ChainEngine e;
    e.advanceTransport (0.5);
    EXPECT_FALSE (e.prepared());
    EXPECT_EQ (e.tapePosition(), 0.0);
    EXPECT_EQ (e.referenceTime(), 0.0);
}
