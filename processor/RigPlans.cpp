/*
 * Numbers rig plans and keeps `rig`, the newest rig's values, while any plan is telling. open()
 * seeds it from the parameters and lays the plan's values over it, and tell() passes the calls to
 * the host. After an overlap, the last plan to finish tells whatever still differs from `rig`.
 * held() and heldValues() read `rig` meanwhile, and the parameters otherwise.
 */
#include "RigPlans.h"

namespace kd
{
namespace
{
    // What the parameter reads back once it is set to `normalised`.
    float asHeld (const juce::AudioProcessorParameter& parameter, float normalised)
    {
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
            return ranged->convertTo0to1 (ranged->convertFrom0to1 (normalised));
        return normalised;
    }
} // namespace

float RigPlans::heldLocked (const juce::AudioProcessorParameter& parameter) const
{
    const int index = parameter.getParameterIndex();
    return tellers > 0 && juce::isPositiveAndBelow (index, (int) rig.size()) ? asHeld (parameter, rig[(size_t) index])
                                                                            : parameter.getValue();
}

float RigPlans::held (const juce::AudioProcessorParameter& parameter) const
{
    const std::scoped_lock guard (lock);
    return heldLocked (parameter);
}

std::vector<float> RigPlans::heldValues() const
{
    const std::scoped_lock guard (lock);
    std::vector<float> values;
    for (const auto* parameter : processor.getParameters())
        values.push_back (heldLocked (*parameter));
    return values;
}

std::uint64_t RigPlans::open (const HostCalls& calls)
{
    if (! calls.setsValues())
        return 0;
    const std::scoped_lock guard (lock);
    const auto& parameters = processor.getParameters();
    // The first teller starts from the values the host now holds; later ones build on the newest
    // rig.
    if (tellers == 0)
    {
        rig.resize ((size_t) parameters.size());
        for (int i = 0; i < parameters.size(); ++i)
            rig[(size_t) i] = parameters[i]->getValue();
    }
    else
    {
        overlapped = true;
    }
    ++tellers;
    calls.forEachValue ([this] (const juce::AudioProcessorParameter& parameter, float value)
    {
        if (const int index = parameter.getParameterIndex(); juce::isPositiveAndBelow (index, (int) rig.size()))
            rig[(size_t) index] = value;
    });
    // Pre-increment keeps 0 free to mean no plan, so the first plan is 1.
    return ++newest;
}

void RigPlans::tell (std::uint64_t plan, const HostCalls& calls)
{
    if (plan == 0)
    {
        calls.tell (processor);
        return;
    }
    // Captures `plan` by reference: once finishTelling() moves it to the newest number, the
    // catch-up pass counts as that plan and stops if a newer one opens.
    const auto stillNewest = [this, &plan] { return newest.load() == plan; };
    calls.tell (processor, stillNewest);
    for (HostCalls missing; finishTelling (missing, plan); missing = {})
    {
        mark.enterWholeRig();
        missing.tell (processor, stillNewest);
        mark.leaveWholeRig();
    }
}

// The last to finish after an overlap finds which values an older plan told over the newest
// and tells them again, as a plan of its own.
bool RigPlans::finishTelling (HostCalls& missing, std::uint64_t& plan)
{
    const std::scoped_lock guard (lock);
    if (--tellers > 0 || ! overlapped)
        return false;
    overlapped = false;
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size() && i < (int) rig.size(); ++i)
        if (! juce::exactlyEqual (parameters[i]->getValue(), asHeld (*parameters[i], rig[(size_t) i])))
            missing.setValue (*parameters[i], rig[(size_t) i]);
    if (missing.empty())
        return false;
    // The catch-up pass is a teller too, so held() keeps reading `rig` until it ends and the loop
    // in tell() calls back here.
    ++tellers;
    plan = newest.load();
    return true;
}
} // namespace kd
