#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace kd
{
// What the message side tells the host, decided under the processor's lock and told after it is
// released: a host may hand any of these calls to its UI thread and wait for it, while that
// thread waits for the lock in a state call. Told in the order they were added; a request to the
// audio thread added after a move is raised once the move is made, so the next block sees both.
class HostCalls
{
public:
    void reportLatency (int samples) { latency = samples; }
    void beginGesture (juce::AudioProcessorParameter& p) { calls.push_back ({ Kind::begin, &p, 0.0f, nullptr }); }
    void setValue (juce::AudioProcessorParameter& p, float normalised) { calls.push_back ({ Kind::set, &p, normalised, nullptr }); }
    void endGesture (juce::AudioProcessorParameter& p) { calls.push_back ({ Kind::end, &p, 0.0f, nullptr }); }
    void raise (std::atomic<bool>& request) { calls.push_back ({ Kind::raise, nullptr, 0.0f, &request }); }

    // A move by hand: one value inside its own gesture.
    void move (juce::AudioProcessorParameter& p, float normalised)
    {
        beginGesture (p);
        setValue (p, normalised);
        endGesture (p);
    }

    bool empty() const { return ! latency && calls.empty(); }
    bool setsValues() const
    {
        return std::any_of (calls.begin(), calls.end(), [] (const Call& call) { return call.kind == Kind::set; });
    }

    // The values set, in the order they are told.
    template <typename Visit>
    void forEachValue (Visit&& visit) const
    {
        for (const auto& call : calls)
            if (call.kind == Kind::set)
                visit (*call.parameter, call.value);
    }

    // Once `wanted` no longer holds, no further value is set and no request raised; gestures are
    // still told, so that each one the host saw begin also ends.
    void tell (juce::AudioProcessor& processor, const std::function<bool()>& wanted = {}) const
    {
        if (latency)
            processor.setLatencySamples (*latency);
        bool moving = true;
        for (const auto& call : calls)
        {
            if (call.kind == Kind::set || call.kind == Kind::raise)
            {
                moving = moving && (! wanted || wanted());
                if (! moving)
                    continue;
            }
            switch (call.kind)
            {
                case Kind::begin: call.parameter->beginChangeGesture(); break;
                case Kind::set:   call.parameter->setValueNotifyingHost (call.value); break;
                case Kind::end:   call.parameter->endChangeGesture(); break;
                case Kind::raise: *call.request = true; break;
            }
        }
    }

private:
    enum class Kind
    {
        begin,
        set,
        end,
        raise
    };
    struct Call
    {
        Kind kind;
        juce::AudioProcessorParameter* parameter;
        float value;
        std::atomic<bool>* request;
    };

    std::optional<int> latency;
    std::vector<Call> calls;
};
} // namespace kd
