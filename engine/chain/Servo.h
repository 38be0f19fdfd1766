#pragma once

namespace kd
{
struct ChainEngineParams;
}

namespace kd::chain
{
// The synchroniser's servo: a second-order loop that bends the capstan until the delayed code
// read off the tape matches the reference plus the offset, and the LOCK it declares once the
// error has stayed inside the lock window for the confirmation time.
class Servo
{
public:
    // The engine record's synchroniser fields, copied by setParams; offset is replaced every
    // sample by the ridden offset.
    double lockWin = 40.0; // subframes
    double lockConfirmFrames = 4.0;
    double frameRate = 30.0;
    double offset = 0.0; // s
    double servo = 1.2;  // s
    double chaseMul = 5.0;
    double maxBend = 0.55;
    bool servoEngaged = true;

    void prepare (double sampleRate);
    void reset();
    void setParams (const ChainEngineParams& p);

    // One step of the loop on the tracking error e (s); gives the servo speed.
    double chase (double e);
    // The reader cannot read or the tape runs too far off: let go and coast on the velocity.
    double freewheel();
    // Another mode drives the capstan: LOCK goes dark, the lock timer stays as it was.
    void dropLock() { locked_ = false; }

    bool locked() const { return locked_; }
    double speed() const { return speed_; }
    double velocity() const { return velocity_; }
    double error() const { return error_; }
    double lockTimer() const { return lockTimer_; }
    double loopFrequency() const { return w_; } // rad/s
    double lockWindow() const;                  // s

private:
    double loopTarget (bool locked) const;
    double clampSpeed (double s) const;

    double dt_ = 1.0 / 48000.0;
    double speed_ = 1.0;
    double velocity_ = 0.0;
    double error_ = 0.0;
    double lockTimer_ = 0.0;
    double w_ = 1.0;
    bool locked_ = false;
};
} // namespace kd::chain
