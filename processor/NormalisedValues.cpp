#include "ChainProcessor.h"

// The same restoring mark as applyRig, without its reset to defaults: a value that is already
// in place is not touched, so the host hears only what an undo really changes.
void ChainProcessor::applyNormalisedValues (const std::map<juce::String, float>& normalised)
{
    kd::HostCalls calls;
    {
        const std::scoped_lock lock (messageLock);
        for (auto* p : getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                if (const auto wanted = normalised.find (withId->paramID);
                    wanted != normalised.end() && ! juce::approximatelyEqual (withId->getValue(), wanted->second))
                    calls.setValue (*withId, wanted->second);
    }
    tellRig (calls);
}
