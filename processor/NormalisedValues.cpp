#include "ChainProcessor.h"

// The same restoring mark as applyRig, without its reset to defaults: a value that is already
// in place is not touched, so the host hears only what an undo really changes.
void ChainProcessor::applyNormalisedValues (const std::map<juce::String, float>& normalised)
{
    const std::scoped_lock lock (messageLock);
    bulkApply = true;
    for (auto* p : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            if (const auto wanted = normalised.find (withId->paramID);
                wanted != normalised.end() && ! juce::approximatelyEqual (withId->getValue(), wanted->second))
                withId->setValueNotifyingHost (wanted->second);
    bulkApply = false;
    autoChaseWanted = false;
    autoChaseRequest = false;
    autoZeroRequest = false;
}
