/*
 * Locates the preset folder once and turns a name into a legal file name without leading dots,
 * tildes or blanks.
 */
#include "ChainProcessor.h"

#include "common/UserFolders.h"

const juce::File& ChainProcessor::presetDirRef()
{
    static const juce::File folder = kd::folders::config().getChildFile ("Audio/Presets/Ostrel/KELDRA");
    return folder;
}

juce::String ChainProcessor::presetFileName (const juce::String& name)
{
    return juce::File::createLegalFileName (name).trimCharactersAtStart ("~. \t").trim();
}
