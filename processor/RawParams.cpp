#include "RawParams.h"

#include "ParameterTable.h"

namespace kd
{
RawParams::RawParams (juce::AudioProcessorValueTreeState& state)
{
    for (const auto& row : kParameters)
    {
        if (row.raw == nullptr)
            continue;
        this->*row.raw = state.getRawParameterValue (row.id);
        jassert (this->*row.raw != nullptr); // every id is in the layout
    }
}
} // namespace kd
