/*
 * Tests that loadPreset lays a factory or user preset over the defaults while keeping LIVE and
 * both automatic switches, records the preset base, and refuses names or files that give no KELDRA
 * rig without touching the state. PresetFile writes a user preset file for the loader to find and
 * deletes it when the test ends.
 */
#include "StateTestKit.h"

#include <gtest/gtest.h>

using namespace statekit;

namespace
{
// LIVE on and both automatic switches off: the opposite of their defaults.
void flipKeptSwitches (ChainProcessor& processor)
{
    processor.apvts.getParameter ("live")->setValueNotifyingHost (1.0f);
    processor.apvts.getParameter ("autochase")->setValueNotifyingHost (0.0f);
    processor.apvts.getParameter ("autozero")->setValueNotifyingHost (0.0f);
}

// Checks that the values flipKeptSwitches set survived a load.
void expectKeptSwitches (ChainProcessor& processor)
{
    EXPECT_EQ (valueOf (processor, "live"), 1.0f);
    EXPECT_EQ (valueOf (processor, "autochase"), 0.0f);
    EXPECT_EQ (valueOf (processor, "autozero"), 0.0f);
}

// A preset file in the user folder for the length of one test.
struct PresetFile
{
    // The path goes through presetFileName, so a name with leading spaces maps to the same file
    // loadPreset looks up.
    PresetFile (const juce::String& name, const juce::String& content)
        : file (presetFolder().getChildFile (ChainProcessor::presetFileName (name) + ".kdpreset"))
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
    }
    ~PresetFile() { file.deleteFile(); }
    juce::File file;
};
} // namespace

TEST (LoadPreset, FactoryPresetKeepsLiveAndTheAutomaticSwitches)
{
    ChainProcessor processor;
    flipKeptSwitches (processor);
    processor.apvts.getParameter ("sweep")->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (processor.loadPreset ("* ENV"));
    expectKeptSwitches (processor);
    EXPECT_FLOAT_EQ (valueOf (processor, "waveform"), 0.5f);
    // Set to 1 before the load, then reset to its default because the preset omits it.
    EXPECT_FLOAT_EQ (valueOf (processor, "sweep"), 0.0f);          // not in the list: default
    EXPECT_EQ (processor.presetBaseName, "* ENV");
    EXPECT_FLOAT_EQ (processor.presetBase.at ("waveform"), 0.5f);
    // The base records the kept LIVE value, not a preset value.
    EXPECT_EQ (processor.presetBase.at ("live"), 1.0f);
}

TEST (LoadPreset, UserPresetFileReplacesTheParametersOverDefaults)
{
    ChainProcessor processor;
    flipKeptSwitches (processor);
    PresetFile preset ("  My Slap", R"(<?xml version="1.0" encoding="UTF-8"?>
<KELDRA><PARAM id="park" value="250"/><PARAM id="live" value="0"/></KELDRA>)");
    ASSERT_TRUE (processor.loadPreset ("  My Slap"));
    // The file sets live to 0, but the kept switches still hold their flipped values.
    expectKeptSwitches (processor);
    EXPECT_FLOAT_EQ (valueOf (processor, "park"), 250.0f);
    // Absent from the file, so the default applies.
    EXPECT_FLOAT_EQ (valueOf (processor, "lfoDepth"), 0.0f);
    EXPECT_EQ (processor.presetBaseName, "  My Slap");
}

TEST (LoadPreset, RefusesUnknownNamesAndFilesThatAreNoRig)
{
    ChainProcessor processor;
    PresetFile foreign ("Foreign", R"(<OTHER><PARAM id="park" value="250"/></OTHER>)");
    PresetFile broken ("Broken", "<KELDRA><PARAM id=");
    // A value dense with entities, which the framework's parser would hold the thread over.
    PresetFile dense ("Dense", R"(<KELDRA><PARAM id="park" value="250" note=")" + juce::String::repeatedString ("&quot;", 80000) + "\"/></KELDRA>");
    const auto before = processor.paramStateXml();
    // Covers factory-style names that match no preset, a missing file, a wrong root tag,
    // unfinished XML and the entity-dense value.
    for (const char* name : { "* Nope", "*  Default", "Missing", "Foreign", "Broken", "Dense" })
    {
        EXPECT_FALSE (processor.loadPreset (name)) << name;
        // An unchanged state shows a refused load applies nothing, not even part of the file.
        EXPECT_EQ (processor.paramStateXml(), before) << name;
    }
}
