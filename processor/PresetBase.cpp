#include "ChainProcessor.h"

#include "common/FiniteNumber.h"

#include <cmath>

namespace
{
const juce::Identifier kPresetBaseType { "KDPRESETBASE" };
const juce::Identifier kName { "name" };

// A preset's name is a file's name or what the user typed; a longer one from outside is no name
// of ours, and it would go on to the page and the undo labels.
constexpr int kMaxBaseNameCharacters = 1024;
} // namespace

ChainProcessor::PresetBaseCopy ChainProcessor::presetBaseCopy() const
{
    const std::scoped_lock lock (messageLock);
    return { presetBase, presetBaseName };
}

void ChainProcessor::capturePresetBase (const juce::String& name, bool useDefaults)
{
    const std::scoped_lock lock (messageLock);
    presetBase.clear();
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            presetBase[ranged->paramID] = ranged->convertFrom0to1 (useDefaults ? ranged->getDefaultValue() : rigPlans.held (*ranged));
    presetBaseName = name;
}

juce::ValueTree ChainProcessor::presetBaseTree() const
{
    const std::scoped_lock lock (messageLock);
    juce::ValueTree tree (kPresetBaseType);
    tree.setProperty (kName, presetBaseName, nullptr);
    for (const auto& [id, value] : presetBase)
        tree.setProperty (id, (double) value, nullptr);
    return tree;
}

// Names that are no parameter id are kept too; an entry that is not a finite number is dropped.
void ChainProcessor::restorePresetBase (const juce::ValueTree& tree)
{
    const std::scoped_lock lock (messageLock);
    if (! tree.isValid())
    {
        capturePresetBase ({}, true);
        return;
    }
    presetBase.clear();
    presetBaseName = tree.getProperty (kName).toString();
    if (presetBaseName.length() > kMaxBaseNameCharacters)
        presetBaseName = {};
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto property = tree.getPropertyName (i);
        if (property == kName)
            continue;
        if (const auto value = kd::finiteNumber (tree.getProperty (property)); value && std::isfinite ((float) *value))
            presetBase[property.toString()] = (float) *value;
    }
}
