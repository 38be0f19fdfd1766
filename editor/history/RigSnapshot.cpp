/*
 * Builds a snapshot by pairing the processor's parameters with its held values by position,
 * leaving out the momentary ids.
 */
#include "RigSnapshot.h"

#include "processor/ChainProcessor.h"
#include "processor/ParameterTable.h"

namespace kd
{
bool isSnapshotId (const juce::String& id)
{
    using namespace paramid;
    for (const char* momentary : { power, ready, rpt, thumb, thumbhard, tstop, chase })
        if (id == momentary)
            return false;
    return true;
}

RigSnapshot rigSnapshotOf (const ChainProcessor& processor)
{
    const auto values = processor.heldValues();
    const auto& parameters = processor.getParameters();
    RigSnapshot snapshot;
    // Stops at the shorter of the two lists; parameters without a string id are skipped.
    for (int i = 0; i < parameters.size() && i < (int) values.size(); ++i)
        if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters[i]); withId != nullptr && isSnapshotId (withId->paramID))
            snapshot[withId->paramID] = values[(size_t) i];
    return snapshot;
}
} // namespace kd
