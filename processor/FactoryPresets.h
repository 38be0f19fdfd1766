#pragma once

#include "HostCalls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace kd
{
struct PresetValue
{
    const char* id;
    float value; // real units; choice index or 0/1 for switches
};

// The same 39 ids in every preset, in byte order. The other eleven parameters (the LIVE and
// automatic switches, the momentary and transport controls, MANUAL, the thumbs) are left alone.
struct FactoryPreset
{
    const char* name;
    std::array<PresetValue, 39> list;
};

// "Default", "Classic - Slow", "Classic - Fast", "Vari-Speed", "ENV", from the parameter table.
extern const std::array<FactoryPreset, 5> kFactory;

// Sets each listed parameter the host's way, without a change gesture; an id the tree does not
// hold is skipped. The plan only adds those calls, for telling later.
void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset);
void planFactoryPreset (const juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset, HostCalls& calls);
} // namespace kd
