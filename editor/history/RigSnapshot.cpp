#include "RigSnapshot.h"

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

RigSnapshot rigSnapshotOf (const juce::AudioProcessor& processor)
{
    RigSnapshot snapshot;
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (p); withId != nullptr && isSnapshotId (withId->paramID))
            snapshot[withId->paramID] = withId->getValue();
    return snapshot;
}
} // namespace kd
