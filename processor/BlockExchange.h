#pragma once

#include <atomic>

// The single values that cross between the audio block and the message side, one atomic each,
// so that neither side waits for the other.
namespace kd
{
// What the audio block publishes: written by the audio thread, one store each per block; read
// by the editor's timer and by the null commands. `autoChaseCount` is the exception: the
// message side's deferred work counts its automatic ZERO CHASE presses there, and the editor's
// timer watches it for a change.
struct BlockReadouts
{
    std::atomic<double> meterIps { 15.0 };    // engine 1's tape speed, inches per second
    std::atomic<double> meterDelay { 93.75 }; // the delay unit's code delay, ms
    std::atomic<double> meterErr { 0.0 };     // tracking error, subframes
    std::atomic<bool> meterLock { false };
    std::atomic<double> meterLiveMs { 0.0 };  // how far the wet leads the dry, ms
    std::atomic<double> meterThumb { 0.0 }, meterThumbHard { 0.0 }; // smoothed thumb pressures 0..1
    std::atomic<double> nullParkMs { 93.75 };   // the park that nulls the rig now
    std::atomic<double> offsetTargetMs { 0.0 }; // the offset that nulls it with park at 100 ms
    std::atomic<double> backlogMs { 0.0 };      // the vari-speed backlog
    std::atomic<int> autoChaseCount { 0 };      // automatic ZERO CHASE presses so far
};

// Requests from the message side to the audio thread: set by the message side, each served once
// by the next block with an exchange to false.
struct BlockRequests
{
    std::atomic<bool> jamRequest { false };        // re-lay the code position
    std::atomic<bool> windRequest { false };       // wind off a standing vari-speed backlog
    std::atomic<bool> offsetSnapRequest { false }; // take the new offset at once
    std::atomic<bool> learnArmed { false };        // the next controller becomes the learned one
};
} // namespace kd
