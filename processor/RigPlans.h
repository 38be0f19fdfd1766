#pragma once

#include "HostCalls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kd
{
// Rig changes (a state load, a rig text, a preset, a reset, an undo) and the message side's own
// moves (the fades, the null commands, MIDI) are planned under the processor's lock and told to
// the host after it, so a host's thread and the message thread may tell theirs at once. Each plan
// is numbered as it is made: an older one stops setting values once a newer one exists, and when
// plans were told at once, whoever finishes last tells what the newest rig still lacks. So the
// parameters end as the newest rig, whole; whatever reads the rig meanwhile reads that newest
// rig; and no lock is held while a value is told.
class RigPlans
{
public:
    // What the owner wraps around a pass that tells a whole rig, so that what the rig moves is
    // not taken for a hand's move. The catch-up pass is one, whichever plan runs it.
    struct WholeRigMark
    {
        virtual ~WholeRigMark() = default;
        virtual void enterWholeRig() = 0;
        virtual void leaveWholeRig() = 0;
    };

    RigPlans (juce::AudioProcessor& p, WholeRigMark& m) : processor (p), mark (m) {}

    // The normalised value the parameter will hold once the rigs being told have landed.
    float held (const juce::AudioProcessorParameter& parameter) const;
    // The same for every parameter at once, in the host's order: one rig, whole.
    std::vector<float> heldValues() const;

    // Numbers a plan, whose values go over those of the rigs still being told. Called under the
    // processor's lock, so that plans are numbered in the order they read the rig. Calls that set
    // no value make no plan: 0.
    std::uint64_t open (const HostCalls& calls);

    // Tells an opened plan's calls (or, for 0, just the calls).
    void tell (std::uint64_t plan, const HostCalls& calls);

private:
    float heldLocked (const juce::AudioProcessorParameter& parameter) const; // with `lock` held
    bool finishTelling (HostCalls& missing, std::uint64_t& plan);

    juce::AudioProcessor& processor;
    WholeRigMark& mark;
    mutable std::mutex lock;
    std::atomic<std::uint64_t> newest { 0 };
    int tellers = 0;         // plans opened and not yet told
    bool overlapped = false; // a plan was opened while another was being told
    std::vector<float> rig;  // the newest rig's values as told, by parameter index, while tellers > 0
};
} // namespace kd
