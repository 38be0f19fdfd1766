#include "FactoryPresets.h"

namespace kd
{
namespace
{
    constexpr const char* kNames[] = { "Default", "Classic - Slow", "Classic - Fast", "Vari-Speed", "ENV" };

    struct Row
    {
        const char* id;
        float values[std::size (kNames)];
    };

    // One row per id, one column per preset. The values are the float32 each preset stores:
    // 93.75002, 0.9999998 and 0.9999999 are meant, not 93.75 and 1.
    constexpr Row kRows[] = {
        { "bias",     { 0.55f,      0.55f,      0.55f,      0.55f,      0.55f } },
        { "clkden",   { 0.0f,       0.0f,       0.0f,       0.0f,       0.0f } },
        { "clkmode",  { 0.0f,       0.0f,       0.0f,       0.0f,       0.0f } },
        { "clknum",   { 0.0f,       0.0f,       0.0f,       0.0f,       0.0f } },
        { "dlyinv",   { 1.0f,       0.0f,       0.0f,       0.0f,       1.0f } },
        { "drive",    { 0.9999998f, 0.9999999f, 0.9999999f, 0.9999999f, 0.9999999f } },
        { "drytape",  { 0.0f,       1.0f,       1.0f,       0.0f,       0.0f } },
        { "envinv",   { 0.0f,       1.0f,       1.0f,       1.0f,       0.0f } },
        { "eqCurve",  { 0.0f,       1.0f,       1.0f,       0.0f,       0.0f } },
        { "fbinv",    { 0.0f,       0.0f,       0.0f,       0.0f,       0.0f } },
        { "flutter",  { 0.0f,       0.108f,     0.108f,     0.0f,       0.0f } },
        { "headL",    { 1.0f,       0.0f,       0.0f,       1.0f,       1.0f } },
        { "headR",    { 1.0f,       0.0f,       0.0f,       1.0f,       1.0f } },
        { "headTC",   { 0.0f,       1.0f,       1.0f,       0.0f,       0.0f } },
        { "hicut",    { 0.0f,       0.0f,       0.0f,       0.0f,       0.0f } },
        { "invert",   { 0.0f,       0.0f,       0.0f,       0.0f,       0.0f } },
        { "ips",      { 1.0f,       1.0f,       1.0f,       1.0f,       1.0f } },
        { "level",    { 1.0f,       1.0f,       1.0f,       1.0f,       1.0f } },
        { "lfoDepth", { 0.285f,     0.12f,      0.12f,      0.0f,       0.48f } },
        { "lfoRate",  { 0.1509492f, 0.1f,       0.4220696f, 0.4999999f, 0.1228063f } },
        { "lockWin",  { 40.0f,      40.0f,      40.0f,      40.0f,      40.0f } },
        { "memory",   { 0.0f,       0.0f,       0.0f,       0.0f,       0.0f } },
        { "mix",      { 0.496f,     0.464f,     0.464f,     1.0f,       0.496f } },
        { "noise",    { 0.0f,       0.0f,       0.0f,       0.0f,       0.0f } },
        { "offset",   { 0.0f,       -193.75f,   -193.75f,   0.0f,       0.0f } },
        { "outmix",   { 1.0f,       1.0f,       1.0f,       1.0f,       1.0f } },
        { "park",     { 93.75002f,  100.0f,     100.0f,     93.75002f,  93.75002f } },
        { "parka",    { 93.75002f,  93.75002f,  93.75002f,  93.75002f,  93.75002f } },
        { "parkb",    { 93.75002f,  93.75002f,  93.75002f,  93.75002f,  93.75002f } },
        { "range",    { 0.55f,      0.55f,      0.55f,      0.55f,      0.55f } },
        { "regen",    { 0.1108281f, 0.144f,     0.144f,     0.0f,       0.24f } },
        { "scrape",   { 0.0f,       0.0f,       0.0f,       0.0f,       0.0f } },
        { "servo",    { 1.2f,       1.2f,       1.2f,       1.2f,       1.2f } },
        { "stock",    { 0.0f,       2.0f,       2.0f,       0.0f,       0.0f } },
        { "tcsrc",    { 0.0f,       0.0f,       0.0f,       0.0f,       0.0f } },
        { "vspd",     { 100.0f,     100.0f,     100.0f,     85.0f,      100.0f } },
        { "waveform", { 0.0f,       0.0f,       0.0f,       0.0f,       0.5f } },
        { "wow",      { 0.0f,       0.228f,     0.228f,     0.0f,       0.0f } },
        { "x2",       { 0.0f,       0.0f,       0.0f,       0.0f,       0.0f } },
    };

    constexpr std::array<FactoryPreset, 5> byPreset()
    {
        static_assert (std::size (kRows) == std::tuple_size_v<decltype (FactoryPreset::list)>);
        std::array<FactoryPreset, 5> presets {};
        for (size_t p = 0; p < presets.size(); ++p)
        {
            presets[p].name = kNames[p];
            for (size_t r = 0; r < std::size (kRows); ++r)
                presets[p].list[r] = { kRows[r].id, kRows[r].values[p] };
        }
        return presets;
    }
} // namespace

const std::array<FactoryPreset, 5> kFactory = byPreset();

void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset)
{
    for (const auto& [id, value] : preset.list)
        if (auto* parameter = state.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace kd
