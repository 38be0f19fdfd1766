/*
 * Checks preset listing, saving and loading through PresetEvents over a real ChainProcessor, and
 * that the editor answers the page's preset events. PresetRig wires PresetEvents with hooks that
 * record each sent message, mark kdInit and kdBase pushes, and record base names and undo step
 * labels. A global test environment fixes the preset folder once per process, and each test
 * empties it before and after. The five factory names begin with "* " and are listed before the
 * folder's files.
 */
#include "editor/EditorRig.h"

#include "editor/presets/PresetEvents.h"
#include "processor/StateTestKit.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace editorrig;
using statekit::presetFolder;

namespace
{
// The preset events on their own: what they send and what they ask of the history.
struct PresetRig
{
    // Each payload is written to JSON text and parsed back, so tests see what the page would read.
    // The two no-argument hooks log "kdInit" and "kdBase" with empty payloads. The history hooks
    // store a base name, and a step as "label|base".
    PresetRig()
        : presets (*processor,
                   { [this] (const juce::String& n, const juce::var& v) { sent.push_back ({ n, juce::JSON::parse (juce::JSON::toString (v)) }); },
                     [this] { sent.push_back ({ "kdInit", {} }); }, [this] { sent.push_back ({ "kdBase", {} }); } },
                   { [this] (const juce::String& name) { baseNames.add (name); },
                     [this] (const juce::String& label, const juce::String& base) { steps.add (label + "|" + base); } })
    {
    }

    void save (const juce::String& name) { presets.onSavePreset (kd::PagePayload (object ({ { "name", name } }))); }
    void load (const juce::String& name) { presets.onLoadPreset (kd::PagePayload (object ({ { "name", name } }))); }

    juce::StringArray names() const
    {
        juce::StringArray n;
        for (const auto& s : sent)
            n.add (s.name);
        return n;
    }
    // Collects entries from every kdPresets message in order, so tests clear sent first when only
    // the newest list matters.
    juce::StringArray listed() const
    {
        juce::StringArray l;
        for (const auto& s : sent)
            if (s.name == "kdPresets")
            {
                const auto list = juce::JSON::parse (s.payload["json"].toString());
                for (const auto& v : *list.getArray())
                    l.add (v.toString());
            }
        return l;
    }
    // real reads the raw parameter value. setReal maps a real value into 0..1 and notifies the
    // host, as an automation change would.
    float real (const char* id) const { return processor->apvts.getRawParameterValue (id)->load(); }
    void setReal (const char* id, float value)
    {
        auto* p = processor->apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    juce::File folder() const { return presetFolder(); }

    TempHome home;
    // Declared before presets, so the processor exists when presets' constructor takes *processor.
    std::unique_ptr<ChainProcessor> processor = std::make_unique<ChainProcessor>();
    std::vector<Sent> sent;
    juce::StringArray baseNames, steps;
    kd::PresetEvents presets;
};

const juce::StringArray factory { "* Default", "* Classic - Slow", "* Classic - Fast", "* Vari-Speed", "* ENV" };
} // namespace

// The preset folder is fixed at its first use for the whole process, and the handshake of any
// editor test lists it: fix it in its lasting temporary home before any test runs.
struct PresetHome final : testing::Environment
{
    // The first call to presetFolder fixes the folder for the whole process, so it is made here
    // before any test runs.
    void SetUp() override { presetFolder(); }
};
const auto* const presetHome = testing::AddGlobalTestEnvironment (new PresetHome);

class Presets : public testing::Test
{
protected:
    void SetUp() override { presetFolder().deleteRecursively(); }
    void TearDown() override { presetFolder().deleteRecursively(); }
};

// Only .kdpreset files directly in the folder are listed: sub/Deep.kdpreset and Notes.txt are not.
TEST_F (Presets, ListsTheFactoryPresetsFirstThenTheFilesInTheFolder)
{
    PresetRig rig;
    rig.presets.pushPresets();
    EXPECT_EQ (rig.listed(), factory);

    rig.folder().getChildFile ("sub").createDirectory();
    rig.folder().getChildFile ("sub/Deep.kdpreset").create();
    rig.folder().getChildFile ("Notes.txt").create();
    rig.save ("Wide");
    rig.sent.clear();
    rig.presets.pushPresets();
    auto expected = factory;
    expected.add ("Wide");
    EXPECT_EQ (rig.listed(), expected);
}

// Saving "  Wide " writes Wide.kdpreset with a CRLF after the XML declaration, while the base
// keeps the untrimmed name. The save sends kdPresets, then kdBase.
TEST_F (Presets, SaveWritesTheTreeUnderTheCleanedStemAndNamesTheBaseUntrimmed)
{
    PresetRig rig;
    rig.setReal ("drive", 1.5f);
    rig.save ("  Wide ");

    const auto file = rig.folder().getChildFile ("Wide.kdpreset");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_FALSE (text.contains ("KDPRESETBASE"));
    EXPECT_EQ (rig.processor->presetBaseCopy().name, "  Wide ");
    EXPECT_EQ (rig.names(), juce::StringArray ({ "kdPresets", "kdBase" }));
    EXPECT_TRUE (rig.listed().contains ("Wide"));
    EXPECT_EQ (rig.baseNames, juce::StringArray ({ "  Wide " }));

    // Loading the listed stem: the step is named after it.
    rig.setReal ("drive", 0.5f);
    // Loading by the listed stem adds one step, labelled "Preset: Wide" with base "Wide".
    rig.load ("Wide");
    EXPECT_NEAR (rig.real ("drive"), 1.5f, 1.0e-4f);
    EXPECT_EQ (rig.steps, juce::StringArray ({ "Preset: Wide|Wide" }));
}

TEST_F (Presets, ASaveThatCannotBeNamedOrWrittenFailsAndStillPushes)
{
    struct Case
    {
        const char* what;
        juce::String name;
    };
    // "Taken" fails because Taken.kdpreset is a folder. Every case still sends the failure first,
    // then kdPresets and kdBase, and the base stays "* Default".
    const Case cases[] = { { "empty", "" }, { "blanks", "   " }, { "dots and blanks", ". .. ." }, { "written over a folder", "Taken" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PresetRig rig;
        // create() also makes the missing parents, which turns Taken.kdpreset into a folder.
        rig.folder().getChildFile ("Taken.kdpreset/inside").create();
        rig.save (c.name);
        EXPECT_EQ (rig.names(), juce::StringArray ({ "kdPresetSaveFailed", "kdPresets", "kdBase" }));
        EXPECT_EQ (rig.sent[0].payload["name"].toString(), c.name);
        EXPECT_EQ (rig.processor->presetBaseCopy().name, "* Default");
        EXPECT_EQ (rig.baseNames, juce::StringArray ({ "* Default" }));
        rig.folder().deleteRecursively();
    }
}

// Every name the field takes (80 characters) is saved and loads back, whatever its script: three
// bytes a character make a file name near the system's 255-byte limit.
TEST_F (Presets, LongNamesInAnyScriptAreSaved)
{
    const auto repeated = [] (const char* utf8, int times) { return juce::String::repeatedString (juce::String::fromUTF8 (utf8), times); };
    // Worked bound: 240 bytes of stem plus ".kdpreset" (9 bytes) is 249, under 255.
    const juce::String names[] = {
        repeated ("\xe9\x8d\xb5", 80),        // 240 bytes
        repeated ("\xe9\x8d\xb5", 74),        // 222 bytes
        "a" + repeated ("\xe9\x8d\xb5", 79),  // 238 bytes
        repeated ("\xf0\x9f\x8e\xb8", 40),   // four bytes each, two of the field's units
        repeated ("x", 80),
    };
    for (const auto& name : names)
    {
        SCOPED_TRACE (name.getNumBytesAsUTF8());
        PresetRig rig;
        rig.setReal ("drive", 1.5f);
        rig.save (name);
        EXPECT_EQ (rig.names(), juce::StringArray ({ "kdPresets", "kdBase" }));
        EXPECT_TRUE (rig.listed().contains (name));
        rig.setReal ("drive", 0.5f);
        rig.load (name);
        EXPECT_NEAR (rig.real ("drive"), 1.5f, 1.0e-4f);
        rig.folder().deleteRecursively();
    }
}

// The old file must survive intact, and no leftover file may remain beside it.
TEST_F (Presets, AFailedWriteKeepsTheOldPreset)
{
    PresetRig rig;
    rig.setReal ("drive", 1.5f);
    rig.save ("Keep");
    const auto file = rig.folder().getChildFile ("Keep.kdpreset");
    const auto before = file.loadFileAsString();

    // The file-size limit stops the write half-way, as a full disk would.
    const auto oldSignal = std::signal (SIGXFSZ, SIG_IGN);
    // The old limit and the old SIGXFSZ handler are restored before any check, so a failing
    // expectation cannot leave later tests under the 256-byte limit. Ignoring SIGXFSZ makes the
    // oversized write return an error instead of killing the process.
    rlimit old {};
    ::getrlimit (RLIMIT_FSIZE, &old);
    rlimit tight = old;
    tight.rlim_cur = 256;
    ::setrlimit (RLIMIT_FSIZE, &tight);
    rig.setReal ("drive", 0.5f);
    rig.sent.clear();
    rig.save ("Keep");
    ::setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldSignal);

    EXPECT_EQ (rig.names(), juce::StringArray ({ "kdPresetSaveFailed", "kdPresets", "kdBase" }));
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (rig.folder().findChildFiles (juce::File::findFiles, false).size(), 1);
}

// Every factory preset leaves live, autochase and autozero as they were. It sends kdInit then
// kdBase and adds one step named after the preset without its "* " prefix (substring (2)).
TEST_F (Presets, LoadingKeepsTheThreeSwitchesAndMakesOneStep)
{
    for (const auto& name : factory)
    {
        SCOPED_TRACE (name);
        PresetRig rig;
        rig.setReal ("live", 1.0f);
        rig.setReal ("autochase", 0.0f);
        rig.setReal ("autozero", 1.0f);
        rig.processor->readouts.backlogMs = 5.0;
        // Cleared first, so the check after the load shows whether the load itself raised it.
        rig.processor->requests.windRequest = false;

        rig.load (name);
        EXPECT_EQ (rig.real ("live"), 1.0f);
        EXPECT_EQ (rig.real ("autochase"), 0.0f);
        EXPECT_EQ (rig.real ("autozero"), 1.0f);
        EXPECT_EQ (rig.names(), juce::StringArray ({ "kdInit", "kdBase" }));
        EXPECT_EQ (rig.processor->presetBaseCopy().name, name);
        EXPECT_EQ (rig.steps, juce::StringArray ({ "Preset: " + name.substring (2) + "|" + name }));
        // Only "* Default" runs ZERO CHASE, which asks the next block to wind onto the null.
        EXPECT_EQ (rig.processor->requests.windRequest.load(), name == "* Default");
    }
}

TEST_F (Presets, APartialFileLeavesTheRestAtDefaults)
{
    PresetRig rig;
    rig.folder().createDirectory();
    rig.folder().getChildFile ("Half.kdpreset").replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KELDRA><PARAM id=\"drive\" value=\"1.5\"/></KELDRA>\n");
    auto* bias = rig.processor->apvts.getParameter ("bias");
    // Moves bias to the other half of its range, so the load has a change to undo.
    bias->setValueNotifyingHost (bias->getValue() > 0.5f ? 0.1f : 0.9f);

    rig.load ("Half");
    EXPECT_NEAR (rig.real ("drive"), 1.5f, 1.0e-4f);
    EXPECT_EQ (bias->getValue(), bias->getDefaultValue());
}

// A file named "* Default.kdpreset" is listed after the factory entries. Loading that name still
// gives the factory preset, as drive matching a fresh rig's value shows.
TEST_F (Presets, AHandPlacedFactoryNameIsListedTwiceAndLoadsTheFactoryPreset)
{
    PresetRig rig;
    rig.folder().createDirectory();
    rig.folder().getChildFile ("* Default.kdpreset").replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KELDRA><PARAM id=\"drive\" value=\"1.5\"/></KELDRA>\n");
    rig.presets.pushPresets();
    auto expected = factory;
    expected.add ("* Default");
    EXPECT_EQ (rig.listed(), expected);

    PresetRig fresh;
    fresh.load ("* Default");
    rig.load ("* Default");
    EXPECT_EQ (rig.real ("drive"), fresh.real ("drive"));
}

TEST_F (Presets, APresetThatCannotBeReadIsToldAndChangesNothing)
{
    PresetRig rig;
    rig.folder().createDirectory();
    rig.folder().getChildFile ("Foreign.kdpreset").replaceWithText ("<OTHER><PARAM id=\"drive\" value=\"1.5\"/></OTHER>");
    rig.folder().getChildFile ("Broken.kdpreset").replaceWithText ("<KELDRA><PARAM");
    // Neither a FIFO nor /dev/zero is read: the one would wait for a writer, the other never end.
    ASSERT_EQ (::mkfifo (rig.folder().getChildFile ("Pipe.kdpreset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (rig.folder().getChildFile ("Zero.kdpreset"), true));
    // Larger than any preset, though it is one.
    rig.folder().getChildFile ("Huge.kdpreset").replaceWithText ("<KELDRA><PARAM id=\"drive\" value=\"1.5\"/>"
                                                                 + juce::String::repeatedString ("<!-- padding -->", 80000) + "</KELDRA>");
    rig.setReal ("drive", 0.7f);
    // "* Nothing" has the factory prefix but is no factory preset. "*Default" lacks the space and
    // has no file. Every name sends only kdPresetLoadFailed, with no step, no change to drive and
    // no change to the base.
    for (const auto* name : { "Missing", "Foreign", "Broken", "Pipe", "Zero", "Huge", "* Nothing", "*Default" })
    {
        SCOPED_TRACE (name);
        rig.sent.clear();
        rig.load (name);
        ASSERT_EQ (rig.names(), juce::StringArray ({ "kdPresetLoadFailed" }));
        EXPECT_EQ (rig.sent[0].payload["name"].toString(), name);
        EXPECT_TRUE (rig.steps.isEmpty());
        EXPECT_NEAR (rig.real ("drive"), 0.7f, 1.0e-4f);
        EXPECT_EQ (rig.processor->presetBaseCopy().name, "* Default");
    }
}

TEST_F (Presets, TheEditorAnswersThePageEvents)
{
    Rig rig;
    rig.page ("kdSavePreset", object ({ { "name", "Mine" } }));
    EXPECT_EQ (rig.names(), juce::StringArray ({ "kdPresets", "kdBase" }));
    rig.sent.clear();
    rig.page ("kdLoadPreset", object ({ { "name", "Mine" } }));
    EXPECT_EQ (rig.names(), juce::StringArray ({ "kdInit", "kdBase" }));
    // The kdBase message that follows the load carries the loaded name in _preset.
    EXPECT_EQ (rig.sent[1].payload["_preset"].toString(), "Mine");
}
