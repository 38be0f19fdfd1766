#pragma once

#include "editor/bridge/PagePayload.h"

#include <juce_core/juce_core.h>

#include <functional>

class ChainProcessor;

namespace kd
{
// The preset bar's events: the list of presets (the five factory ones, then the user's files),
// saving the rig as a user preset and loading a factory or user preset. Message thread only.
class PresetEvents
{
public:
    struct Page
    {
        // Sent whenever the view is visible (kdPresets, kdPresetSaveFailed, kdPresetLoadFailed).
        std::function<void (const juce::String& name, const juce::var& payload)> send;
        std::function<void()> pushInit, pushBase;
    };

    struct History
    {
        // A saved preset names the base of the current entry (an empty history ignores it).
        std::function<void (const juce::String& baseName)> nameCurrentBase;
        // A loaded preset is one undo step.
        std::function<void (const juce::String& label, const juce::String& baseName)> record;
    };

    PresetEvents (ChainProcessor& processor, Page page, History history);

    // kdPresets {json}: the factory names ("* " and the name), then the stem of every
    // "*.kdpreset" file directly in the preset folder, in the order the folder lists them.
    void pushPresets();

    void onSavePreset (const PagePayload& p);
    void onLoadPreset (const PagePayload& p);

    static juce::StringArray presetNames();

    // The undo step's label for a loaded preset: leading stars and blanks go.
    static juce::String stepLabel (const juce::String& presetName);

private:
    // Writes the parameter tree, without a preset base, through a temporary file.
    bool writePreset (const juce::String& stem) const;

    ChainProcessor& processor;
    Page page;
    History history;
};
} // namespace kd
