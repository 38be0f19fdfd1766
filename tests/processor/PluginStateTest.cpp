/*
 * Checks how the processor saves and restores its state: the host chunk, the rig text, the preset
 * base and preset file naming. The chunk is a binary block that wraps one line of XML holding
 * parameters, the learned controller and the base. The rig text is multi-line XML carrying
 * parameters and the base but no controller. The preset base is a name plus one real value per
 * parameter, kept apart from the live parameters. statekit's stateOf, chunkOf, load and valueOf
 * drive the processor from outside, and moveEverything makes a restore observable by leaving no
 * parameter at its default.
 */
#include "StateTestKit.h"

#include "processor/ChainProcessor.h"
#include "common/UserFolders.h"

#include <gtest/gtest.h>

using namespace statekit;

namespace
{
// Moves every parameter away from where construction left it.
void moveEverything (ChainProcessor& processor)
{
    // Parameters with at most six steps (toggles and choices) flip to the opposite end: a toggle
    // at 0 goes to 1, and ips at 0.5 rounds to 1 and goes to 0. Continuous ones go to 0.37.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (p->getNumSteps() <= 6 ? 1.0f - std::round (p->getValue()) : 0.37f);
}

// Names only park and mix, so every other parameter must come from somewhere else on load.
const char* const minimalRig = R"(<?xml version="1.0" encoding="UTF-8"?>
<KELDRA><PARAM id="park" value="250"/><PARAM id="mix" value="0.25"/></KELDRA>)";
} // namespace

TEST (PluginState, RoundTripRestoresParametersControllerAndBase)
{
    ChainProcessor original;
    moveEverything (original);
    original.learnedCC = 42;
    original.capturePresetBase ("My Rig", false);
    // Moved after the capture, so the base keeps the captured park while the saved parameters
    // carry 0.9; the restore must keep both apart.
    original.apvts.getParameter ("park")->setValueNotifyingHost (0.9f); // moved after the capture

    ChainProcessor restored;
    load (restored, stateOf (original));
    for (int i = 0; i < original.getParameters().size(); ++i)
        EXPECT_EQ (restored.getParameters()[i]->getValue(), original.getParameters()[i]->getValue())
            << original.getParameters()[i]->getName (100);
    EXPECT_EQ (restored.learnedCC.load(), 42);
    EXPECT_EQ (restored.presetBaseName, "My Rig");
    EXPECT_EQ (restored.presetBase, original.presetBase);
    // 50 entries, one per parameter in the layout.
    EXPECT_EQ (restored.presetBase.size(), 50u);
}

TEST (PluginState, ChunkIsOneLineOfXmlInTheBinaryBlock)
{
    ChainProcessor processor;
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // At least 8 header bytes plus a trailing byte.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The stored length excludes the 8 header bytes and the trailing zero, so total size = 8 +
    // text length + 1.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The XML text starts right after the header and stops before the final zero byte.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) block.getSize() - 9);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <KELDRA )")) << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("learnedCC"), "-1");
    EXPECT_EQ (xml->getStringAttribute ("kdVersion"), "0.3.82");
    // 50 PARAM children, then the base at index 50.
    EXPECT_EQ (xml->getNumChildElements(), 51);
    EXPECT_EQ (xml->getChildElement (50)->getTagName(), "KDPRESETBASE");
    EXPECT_EQ (xml->getChildElement (50)->getStringAttribute ("name"), "* Default");
}

TEST (PluginState, LoadedStateKeepsItsAttributesAndMissingPartsGoToDefaults)
{
    ChainProcessor processor;
    processor.learnedCC = 7;
    load (processor, chunkOf (minimalRig));

    // A chunk without learnedCC clears an earlier binding (7 here) rather than keeping it.
    EXPECT_EQ (processor.learnedCC.load(), -1);                     // no "learnedCC": none
    EXPECT_FLOAT_EQ (valueOf (processor, "park"), 250.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "mix"), 0.25f);
    EXPECT_FLOAT_EQ (valueOf (processor, "lfoDepth"), 0.0f);        // layout default, not Default's 0.285
    EXPECT_EQ (processor.presetBaseName, "");                       // no base: the defaults, unnamed
    EXPECT_FLOAT_EQ (processor.presetBase.at ("lfoDepth"), 0.0f);
    EXPECT_EQ (processor.presetBase.size(), 50u);

    // Attributes the processor does not use still come back out in paramStateXml.
    load (processor, chunkOf (R"(<KELDRA learnedCC="12" kdVersion="0.3.1" extra="kept"/>)"));
    EXPECT_EQ (processor.learnedCC.load(), 12);
    const auto rig = juce::parseXML (processor.paramStateXml());
    ASSERT_NE (rig, nullptr);
    EXPECT_EQ (rig->getStringAttribute ("learnedCC"), "12");
    EXPECT_EQ (rig->getStringAttribute ("kdVersion"), "0.3.1");
    EXPECT_EQ (rig->getStringAttribute ("extra"), "kept");
}

TEST (PluginState, RigTextAppliesOverDefaultsAndRefusesWhatIsNotARig)
{
    ChainProcessor processor;
    moveEverything (processor);
    processor.learnedCC = 5;
    // Unlike a chunk load, rig text leaves the learned controller as it was.
    ASSERT_TRUE (processor.applyParamStateXml (minimalRig));
    EXPECT_FLOAT_EQ (valueOf (processor, "park"), 250.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "servo"), 1.2f);            // not named: default
    EXPECT_EQ (processor.learnedCC.load(), 5);                      // the rig text does not carry it

    const auto before = processor.paramStateXml();
    // Empty text, non-XML, a foreign root and truncated XML are each refused, and nothing changes.
    for (const char* text : { "", "not xml", "<OTHER><PARAM id=\"park\" value=\"1\"/></OTHER>", "<KELDRA" })
    {
        EXPECT_FALSE (processor.applyParamStateXml (text)) << text;
        EXPECT_EQ (processor.paramStateXml(), before) << text;
    }
}

TEST (PluginState, RigTextIsTheFrameworksDefaultXmlWithTheBaseLast)
{
    ChainProcessor processor;
    const auto text = processor.paramStateXml();
    // Unlike the chunk, this text keeps the framework's multi-line CRLF layout.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KELDRA>\r\n  <PARAM ")) << text;
    EXPECT_FALSE (text.contains ("learnedCC"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "KDPRESETBASE");

    // Applying our own text changes nothing.
    moveEverything (processor);
    processor.capturePresetBase ("Mine", false);
    const auto moved = processor.paramStateXml();
    // Applying the text and writing it out again gives the same text, base included.
    ASSERT_TRUE (processor.applyParamStateXml (moved));
    EXPECT_EQ (processor.paramStateXml(), moved);
}

TEST (PresetBase, RestoreTakesOnlyWhatTheTreeNames)
{
    ChainProcessor processor;
    juce::ValueTree base ("KDPRESETBASE");
    base.setProperty ("name", "Half", nullptr);
    base.setProperty ("park", 100.0, nullptr);
    // Only park is named, so the base holds just that one entry and no layout defaults.
    processor.restorePresetBase (base);
    EXPECT_EQ (processor.presetBaseName, "Half");
    EXPECT_EQ (processor.presetBase, (std::map<juce::String, float> { { "park", 100.0f } }));

    const auto tree = processor.presetBaseTree();
    EXPECT_EQ (tree.getProperty ("name").toString(), "Half");
    EXPECT_EQ ((double) tree.getProperty ("park"), 100.0);
    // The name is written as the tree's first property.
    EXPECT_EQ (tree.getPropertyName (0).toString(), "name");

    // An empty tree resets to the unnamed layout defaults.
    processor.restorePresetBase ({});
    EXPECT_EQ (processor.presetBaseName, "");
    EXPECT_FLOAT_EQ (processor.presetBase.at ("lfoDepth"), 0.0f); // layout default
}

TEST (PresetBase, ResetReturnsToDefaultWithItsName)
{
    ChainProcessor fresh;
    ChainProcessor processor;
    moveEverything (processor);
    processor.capturePresetBase ("Other", false);
    // The reset restores both the parameters and the base, named "* Default", as a new processor
    // has them.
    processor.resetParamsToDefault();
    EXPECT_EQ (processor.paramStateXml(), fresh.paramStateXml());
    EXPECT_EQ (processor.presetBaseName, "* Default");
}

TEST (PresetFiles, FileNameDropsLeadingDotsTildesAndBlanks)
{
    // Leading blanks, dots and tildes go, trailing blanks are trimmed, and : " ? are removed; ". .
    // ." leaves an empty stem.
    const std::pair<const char*, const char*> names[] = {
        { "  ..~My Preset ", "My Preset" },
        { ". . .", "" },
        { "\t~.hidden", "hidden" },
        { "Wide: \"Slap\"?", "Wide Slap" },
        { "Plain", "Plain" },
    };
    for (const auto& [name, stem] : names)
        EXPECT_EQ (ChainProcessor::presetFileName (name), juce::String (stem)) << name;
}

TEST (PresetFiles, FolderIsFixedBelowTheUserDataFolder)
{
    const auto& folder = presetFolder();
    // Same object, not just an equal path: presetDirRef returns one shared instance.
    EXPECT_EQ (&folder, &ChainProcessor::presetDirRef());
    EXPECT_EQ (folder, kd::folders::config().getChildFile ("Audio/Presets/Ostrel/KELDRA"));
}
