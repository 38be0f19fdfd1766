/*
 * Builds the factory preset table at compile time from the parameter rows that carry factory
 * values, one column per preset. The helpers then set those values on a parameter state, either at
 * once or as planned host calls.
 */
#include "FactoryPresets.h"

#include "ParameterTable.h"

#include <algorithm>
#include <string_view>

namespace kd
{
namespace
{
    using PresetList = decltype (FactoryPreset::list);

    // The parameter rows that the factory presets set, in byte order of their ids.
    constexpr std::array<const ParameterRow*, std::tuple_size_v<PresetList>> presetRows()
    {
        std::array<const ParameterRow*, std::tuple_size_v<PresetList>> rows {};
        size_t n = 0;
        for (const auto& row : kParameters)
            if (row.factory)
                rows.at (n++) = &row;
        // presetRows runs in a constant expression, so reaching this throw, or an out-of-range
        // `at`, makes the build fail.
        if (n != rows.size())
            throw "the factory presets set another number of parameters";
        // The rows are sorted by id so that every preset lists its values in the same order.
        std::sort (rows.begin(), rows.end(), [] (auto* a, auto* b) { return std::string_view (a->id) < std::string_view (b->id); });
        return rows;
    }

    constexpr std::array<FactoryPreset, std::size (kFactoryNames)> byPreset()
    {
        constexpr auto rows = presetRows();
        std::array<FactoryPreset, std::size (kFactoryNames)> presets {};
        for (size_t p = 0; p < presets.size(); ++p)
        {
            presets[p].name = kFactoryNames[p];
            for (size_t r = 0; r < rows.size(); ++r)
                presets[p].list[r] = { rows[r]->id, (*rows[r]->factory)[p] };
        }
        return presets;
    }
} // namespace

const std::array<FactoryPreset, 5> kFactory = byPreset();

void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset)
{
    HostCalls calls;
    planFactoryPreset (state, preset, calls);
    calls.tell (state.processor);
}

void planFactoryPreset (const juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset, HostCalls& calls)
{
    for (const auto& [id, value] : preset.list)
        if (auto* parameter = state.getParameter (id))
            calls.setValue (*parameter, parameter->convertTo0to1 (value));
}
} // namespace kd
