#include "ChainProcessor.h"

// A rig change as applyRig's, without its reset to defaults: a value that is already
// in place is not touched, so the host hears only what an undo really changes.
void ChainProcessor::applyNormalisedValues (const std::map<juce::String, float>& normalised, const juce::String& baseName)
{
    changeRig ([&] (kd::HostCalls& calls)
    {
        for (auto* p : getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                if (const auto wanted = normalised.find (withId->paramID);
                    wanted != normalised.end() && ! juce::approximatelyEqual (rigPlans.held (*withId), wanted->second))
                    calls.setValue (*withId, wanted->second);
    }, [&] { capturePresetBase (baseName, baseName.isEmpty()); });
}
