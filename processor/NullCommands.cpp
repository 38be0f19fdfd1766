#include "ChainProcessor.h"

#include <algorithm>
#include <cmath>

// KELDRA and ZERO CHASE: both move park onto the null the audio block published and let the
// servo ride there; KELDRA also re-lays the code (a jam) when the move is 2 ms or more, and a
// second KELDRA within 3 s re-seats park at 100 ms with the offset carrying the rest. A standing
// vari-speed backlog is jammed away (KELDRA) or wound off (ZERO CHASE) first.
void ChainProcessor::nullpoint (bool jump)
{
    kd::HostCalls calls;
    std::uint64_t plan = 0;
    {
        const std::scoped_lock lock (messageLock);
        planNullpoint (jump, calls);
        plan = rigPlans.open (calls);
    }
    rigPlans.tell (plan, calls);
}

// The moves go to the host after the lock is released; the requests they need follow them.
void ChainProcessor::planNullpoint (bool jump, kd::HostCalls& calls)
{
    if (std::abs (readouts.backlogMs.load()) >= 0.5)
        (jump ? requests.jamRequest : requests.windRequest) = true;

    bool doublePress = false;
    if (jump)
    {
        const auto now = juce::Time::getMillisecondCounter();
        doublePress = lastKeldraPressValid && (juce::uint32) (now - lastKeldraPress) < 3000;
        lastKeldraPress = now;
        lastKeldraPressValid = true;
    }

    auto* park = apvts.getParameter (kd::paramid::park);
    if (park == nullptr)
        return;
    const double p = park->convertFrom0to1 (park->getValue());
    const double n = readouts.nullParkMs.load();
    auto* offset = apvts.getParameter (kd::paramid::offset);
    const double o = offset != nullptr ? offset->convertFrom0to1 (offset->getValue()) : 0.0;

    const bool reseat = offset != nullptr && (n < 0.5 || (doublePress && std::abs (o) >= 0.05));
    if (reseat)
    {
        const double target = std::clamp (readouts.offsetTargetMs.load(), -500.0, 500.0);
        if (std::abs (100.0 - p) < 0.005 && std::abs (target - o) < 0.005)
            return;
        calls.move (*park, park->convertTo0to1 (100.0f));
        calls.move (*offset, offset->convertTo0to1 ((float) target));
        calls.raise (requests.offsetSnapRequest);
        if (jump && (std::abs (100.0 - p) >= 2.0 || std::abs (target - o) >= 2.0))
            calls.raise (requests.jamRequest);
        return;
    }

    const double target = std::clamp (n, 0.5, 1200.0);
    if (std::abs (target - p) < 0.005)
        return;
    calls.move (*park, park->convertTo0to1 ((float) target));
    if (jump && std::abs (target - p) >= 2.0)
        calls.raise (requests.jamRequest);
}
