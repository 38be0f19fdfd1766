/*
 * Bends the capstan with a second-order loop. chase feeds the error through natural frequency w_
 * and damping 0.7 into a velocity, and the speed is 1 + velocity, held to 1 ± maxBend. w_ glides
 * toward a target set by the servo time, which is slower while capturing. LOCK follows once the
 * error stays in the window for the confirmation time. freewheel lets the velocity decay instead.
 * prepare sets dt_ before use.
 */
#include "chain/Servo.h"

#include "EngineParams.h"
#include "ClampOrLow.h"

#include <algorithm>
#include <cmath>

namespace kd::chain
{
void Servo::prepare (double sampleRate)
{
    dt_ = 1.0 / sampleRate;
    reset();
}

void Servo::reset()
{
    speed_ = 1.0;
    locked_ = false;
    velocity_ = 0.0;
    error_ = 0.0;
    lockTimer_ = 0.0;
    w_ = loopTarget (false);
}

void Servo::setParams (const ChainEngineParams& p)
{
    lockWin = p.lockWin;
    lockConfirmFrames = p.lockConfirmFrames;
    frameRate = p.frameRate;
    offset = p.offset;
    servo = p.servo;
    chaseMul = p.chaseMul;
    maxBend = p.maxBend;
    servoEngaged = p.servoEngaged;
}

// Settling time: SERVO while locked, slowed by the chase multiplier while capturing.
double Servo::loopTarget (bool locked) const
{
    const double t = locked ? servo : servo * chaseMul;
    if (! (t >= 0.02))
        return 300.0;
    // Example: servo 1.2 s gives 5 rad/s locked and 1 rad/s capturing at chaseMul 5. Times are
    // capped at 20 s (0.3 rad/s); under 0.02 s, or not a number, give 300.
    return 6.0 / std::min (20.0, t);
}

double Servo::clampSpeed (double s) const
{
    return clampOrLow (s, 1.0 - maxBend, 1.0 + maxBend);
}

double Servo::lockWindow() const
{
    // 40 subframes at 30 fps is 40 / 100 / 30, about 0.0133 s.
    return lockWin / 100.0 / frameRate;
}

double Servo::chase (double e)
{
    error_ = e;
    // w_ moves toward its target with a 150 ms time constant, so gaining or losing lock does not
    // step the loop bandwidth.
    w_ += (loopTarget (locked_) - w_) * dt_ / 0.15;
    velocity_ += dt_ * (w_ * w_ * e - 1.4 * w_ * velocity_); // damping 0.7
    velocity_ = clampOrLow (velocity_, -4.0 * maxBend, 4.0 * maxBend);
    speed_ = clampSpeed (1.0 + velocity_);

    // An error that is not a number is never inside the window.
    if (! (std::abs (e) <= lockWindow()))
    {
        locked_ = false;
        lockTimer_ = 0.0;
    }
    else if (! locked_)
    {
        lockTimer_ += dt_;
        // Four frames at 30 fps is about 0.133 s, 6400 samples at 48 kHz.
        if (lockTimer_ >= lockConfirmFrames / frameRate)
            locked_ = true;
    }
    return speed_;
}

double Servo::freewheel()
{
    locked_ = false;
    lockTimer_ = 0.0;
    // The velocity decays with the servo time (at least 50 ms) as its time constant, and the speed
    // integrates it.
    velocity_ -= velocity_ * dt_ / std::max (servo, 0.05);
    speed_ = clampSpeed (speed_ + velocity_ * dt_);
    return speed_;
}
} // namespace kd::chain
