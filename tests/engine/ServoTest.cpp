/*
 * Checks the transport servo. preparedServo applies a ChainEngineParams record and then prepares
 * at 48 kHz; samplesToLock feeds one steady error per sample through chase until locked() turns
 * true. Tests cover the lock window and confirm time, loss of lock and the lock timer, the loop
 * frequency while capturing and once locked, the limits of the speed bend, and free-wheel decay.
 */
#include "chain/Servo.h"

#include "EngineParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double fs = 48000.0;

kd::chain::Servo preparedServo (const kd::ChainEngineParams& rec = {})
{
    kd::chain::Servo servo;
    servo.setParams (rec);
    servo.prepare (fs);
    return servo;
}

// Samples of a steady error until LOCK, or -1 within the limit.
long samplesToLock (kd::chain::Servo& servo, double error, long limit)
{
    // Counting from 1 makes the result the number of chase calls, including the one that locked.
    for (long i = 1; i <= limit; ++i)
    {
        servo.chase (error);
        if (servo.locked())
            return i;
    }
    return -1;
}
} // namespace

TEST (Servo, LocksAfterTheErrorStaysInsideTheWindowForTheConfirmTime)
{
    // 40 subframes at 30 frames/s: a 13.3 ms window; 4 frames confirm: 133.3 ms, 6400 samples.
    struct Case
    {
        const char* what;
        double lockWin, error;
        bool locks;
    };
    // 0.0134 lies just past the 13.3 ms window. Ten subframes make a 3.33 ms window, so 0.004
    // falls outside it, while eighty make 26.7 ms, which holds 0.026. NaN never counts as inside.
    const Case cases[] = {
        { "on the reference", 40.0, 0.0, true },
        { "inside the window", 40.0, 0.013, true },
        { "inside, behind", 40.0, -0.013, true },
        { "just outside", 40.0, 0.0134, false },
        { "wider window", 80.0, 0.026, true },
        { "narrow window", 10.0, 0.004, false },
        { "error not a number", 40.0, std::numeric_limits<double>::quiet_NaN(), false },
    };
    for (const auto& c : cases)
    {
        kd::ChainEngineParams rec;
        rec.lockWin = c.lockWin;
        auto servo = preparedServo (rec);
        const long n = samplesToLock (servo, c.error, 48000);
        if (c.locks)
        {
            // 6400 or 6401 samples are accepted.
            EXPECT_GE (n, 6400) << c.what;
            EXPECT_LE (n, 6401) << c.what;
        }
        else
        {
            EXPECT_EQ (n, -1) << c.what;
            // A lock that never happens leaves the timer at zero.
            EXPECT_EQ (servo.lockTimer(), 0.0) << c.what;
        }
    }
}

TEST (Servo, LeavingTheWindowDropsLockAndRestartsTheConfirm)
{
    auto servo = preparedServo();
    ASSERT_GT (samplesToLock (servo, 0.0, 48000), 0);
    // 0.02 is outside the default window: lock drops and the timer restarts from zero.
    servo.chase (0.02);
    EXPECT_FALSE (servo.locked());
    EXPECT_EQ (servo.lockTimer(), 0.0);
    EXPECT_GE (samplesToLock (servo, 0.0, 48000), 6400);

    // Other modes darken LOCK but keep the timer; free-wheel clears both.
    servo.dropLock();
    EXPECT_FALSE (servo.locked());
    // The timer still holds the confirm time it built up, above 0.13 s.
    EXPECT_GT (servo.lockTimer(), 0.13);
    servo.freewheel();
    EXPECT_EQ (servo.lockTimer(), 0.0);
}

TEST (Servo, LoopFrequencyGlidesToTheLockedOrCaptureTarget)
{
    struct Case
    {
        const char* what;
        double servo, chaseMul;
        double locked, capturing; // rad/s
    };
    // Each case lists the loop frequency expected while capturing and once locked, in rad/s.
    const Case cases[] = {
        { "1.2 s, chase NORM", 1.2, 5.0, 5.0, 1.0 },
        { "1.2 s, chase SLOW", 1.2, 12.0, 5.0, 6.0 / 14.4 },
        { "1.2 s, chase FAST", 1.2, 2.0, 5.0, 2.5 },
        { "very fast servo", 0.01, 1.0, 300.0, 300.0 },
        { "settling capped at 20 s", 5.0, 12.0, 1.2, 0.3 },
    };
    for (const auto& c : cases)
    {
        kd::ChainEngineParams rec;
        rec.servo = c.servo;
        rec.chaseMul = c.chaseMul;
        auto servo = preparedServo (rec);
        EXPECT_DOUBLE_EQ (servo.loopFrequency(), c.capturing) << c.what;
        // Five seconds at error 1.0 keep it capturing; five seconds at zero then lock it.
        for (int i = 0; i < 5 * 48000; ++i)
            servo.chase (1.0);
        EXPECT_NEAR (servo.loopFrequency(), c.capturing, 1e-6 * c.capturing) << c.what;
        for (int i = 0; i < 5 * 48000; ++i)
            servo.chase (0.0);
        ASSERT_TRUE (servo.locked()) << c.what;
        EXPECT_NEAR (servo.loopFrequency(), c.locked, 1e-3 * c.locked) << c.what;
    }
}

TEST (Servo, BendIsLimitedAndFreewheelCoasts)
{
    auto servo = preparedServo();
    for (int i = 0; i < 48000; ++i)
        servo.chase (10.0);
    // The speed clamps at 1.55 and 0.45, a bend of 0.55 either way, and the velocity settles at 4
    // x 0.55.
    EXPECT_DOUBLE_EQ (servo.speed(), 1.55);
    EXPECT_DOUBLE_EQ (servo.velocity(), 4.0 * 0.55);
    for (int i = 0; i < 48000; ++i)
        servo.chase (-10.0);
    EXPECT_DOUBLE_EQ (servo.speed(), 0.45);

    // Let go: the velocity decays over the servo time and the speed stays within the bend.
    const double v0 = servo.velocity();
    // 57600 samples are 1.2 s, the default servo time, so the velocity falls to v0/e.
    for (int i = 0; i < 57600; ++i)
        servo.freewheel();
    EXPECT_NEAR (servo.velocity(), v0 * std::exp (-1.0), 1e-3 * std::abs (v0));
    EXPECT_DOUBLE_EQ (servo.speed(), 0.45);
    EXPECT_FALSE (servo.locked());
}
