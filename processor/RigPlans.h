#pragma once

#include "HostCalls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kd
{
// Rig changes (a state load, a rig text, a preset, a reset, an undo) are planned under the
// processor's lock and told to the host after it, so a host's thread and the message thread may
// tell theirs at once. Each plan is numbered as it is made: an older one stops telling once a
// newer one exists, and when rigs were told at once, whoever finishes last tells what the newest
// still lacks. So the parameters end as the newest rig, whole, and no lock is held while a value
// is told.
class RigPlans
{
public:
    explicit RigPlans (juce::AudioProcessor& p) : processor (p) {}

    // The normalised value the parameter will hold once the rigs being told have landed.
    float held (const juce::AudioProcessorParameter& parameter) const;

    // Numbers a plan, whose values go over those of the rigs still being told. Called under the
    // processor's lock, so that plans are numbered in the order they read the rig.
    std::uint64_t open (const HostCalls& calls);

    // Tells an opened plan's calls, marked as a restore by the caller.
    void tell (std::uint64_t plan, const HostCalls& calls);

private:
    bool finishTelling (HostCalls& missing, std::uint64_t& plan);

    juce::AudioProcessor& processor;
    mutable std::mutex lock;
    std::atomic<std::uint64_t> newest { 0 };
    int tellers = 0;         // plans opened and not yet told
    bool overlapped = false; // a plan was opened while another was being told
    std::vector<float> rig;  // the newest rig's values as told, by parameter index, while tellers > 0
};
} // namespace kd
