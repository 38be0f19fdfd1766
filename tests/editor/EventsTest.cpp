/*
 * Drives the editor through Rig::page, the entry the page's events take, and checks what comes
 * back at each place it reaches: gesture begins and ends as a host sees them, real parameter
 * values, the host index under the mouse, the learn flags, the settings file, the log and the
 * events recorded on the transport. Most cases build their own Rig, with its own temporary HOME,
 * so no state passes between them; the hover test is the exception and shares one rig across its
 * cases.
 */
#include "common/Log.h"
#include "editor/bridge/UiShiftLine.h"
#include "editor/window/EditorSettings.h"
#include "EditorRig.h"

using namespace editorrig;

namespace
{
// What a host sees: gesture begins and ends, by parameter id.
struct HostView final : juce::AudioProcessorListener
{
    // Listens from construction to destruction, so a HostView must be declared after the Rig whose
    // processor it watches; it is then destroyed first.
    explicit HostView (ChainProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostView() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { events.add ("begin " + idOf (i)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { events.add ("end " + idOf (i)); }
    // Turns the host index back into the parameter id, so an expected sequence reads by name, e.g.
    // "begin sweep,end sweep".
    juce::String idOf (int i) const { return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[i])->getParameterID(); }

    ChainProcessor& processor;
    juce::StringArray events;
};

juce::var set (const char* id, juce::var value) { return object ({ { "id", id }, { "value", value } }); }
juce::var gesture (const char* id, bool on) { return object ({ { "id", id }, { "on", on } }); }
// Reads the raw value from the parameter tree, which is in real units rather than the host's 0..1.
float realValue (ChainProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }
} // namespace

// A lone kdSet is bracketed by its own begin and end. During a drag only the dragged id stays
// open, and a set on another id is wrapped inside it. A repeated "on" does not begin twice, an
// "off" with nothing open sends nothing, and an unknown id sends nothing at all.
TEST (ParameterEvents, GesturesAsAHostSeesThem)
{
    struct Step
    {
        const char* event;
        juce::var payload;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        const char* host;
    };
    const Case cases[] = {
        { "a lone set is wrapped", { { "kdSet", set ("sweep", 3.0) } }, "begin sweep,end sweep" },
        { "a drag is one gesture",
          { { "kdGesture", gesture ("sweep", true) }, { "kdSet", set ("sweep", 2.0) }, { "kdSet", set ("sweep", 4.0) },
            { "kdGesture", gesture ("sweep", false) } },
          "begin sweep,end sweep" },
        { "another id during a drag is wrapped",
          { { "kdGesture", gesture ("sweep", true) }, { "kdSet", set ("park", 10.0) }, { "kdGesture", gesture ("sweep", false) } },
          "begin sweep,begin park,end park,end sweep" },
        { "a double on begins once",
          { { "kdGesture", gesture ("sweep", true) }, { "kdGesture", gesture ("sweep", true) }, { "kdGesture", gesture ("sweep", false) } },
          "begin sweep,end sweep" },
        { "a stray off does nothing", { { "kdGesture", gesture ("sweep", false) } }, "" },
        { "an unknown id does nothing",
          { { "kdGesture", gesture ("nosuch", true) }, { "kdSet", set ("nosuch", 1.0) }, { "kdGesture", gesture ("nosuch", false) } },
          "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh rig for each case, so a gesture left open by one case cannot change the next.
        Rig rig;
        HostView host (*rig.processor);
        for (const auto& s : c.steps)
            rig.page (s.event, s.payload);
        EXPECT_EQ (host.events.joinIntoString (","), c.host);
    }
}

// The page sends real values, not 0..1. They are clamped to the range (park 2000 lands on 1200)
// and snapped to the nearest choice (stock 2.6 gives 3). A value sent as text counts as no number.
TEST (ParameterEvents, ValuesArriveInRealUnits)
{
    struct Case
    {
        const char* what;
        const char* id;
        juce::var payload;
        float expected;
    };
    const Case cases[] = {
        { "past the range end", "park", set ("park", 2000.0), 1200.0f },
        { "in range", "park", set ("park", 250.0), 250.0f },
        { "no value is real 0 (the range start here)", "park", object ({ { "id", "park" } }), 0.5f },
        { "a choice takes the nearest", "stock", set ("stock", 2.6), 3.0f },
        { "a value sent as text is no number", "stock", set ("stock", "2"), 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        rig.page ("kdSet", set (c.id, 1.0)); // away from where the case lands
        // Since the step before moved the parameter to 1.0, a case that expects the default would
        // fail if this event were ignored.
        rig.page ("kdSet", c.payload);
        EXPECT_NEAR (realValue (*rig.processor, c.id), c.expected, 1.0e-3f);
    }
}

// A hover or parameter-mouse event sets which host index the editor reports as the control under
// the mouse: drytape 0, thumbhard 49. A void, empty or unknown id gives -1 rather than keeping the
// earlier hover.
TEST (ParameterEvents, HoverNamesTheHostIndex)
{
    struct Case
    {
        const char* event;
        juce::var id;
        int index;
    };
    const Case cases[] = {
        { "kdHover", "drytape", 0 },  { "kdHover", "thumbhard", 49 }, { "kdHover", juce::var(), -1 },
        { "kdHover", "nosuch", -1 },  { "kdHover", "", -1 },          { "kdParamMouse", "thumbhard", 49 },
        { "kdParamMouse", "nosuch", -1 },
    };
    Rig rig;
    for (const auto& c : cases)
    {
        // Points the hover at a known parameter before each case, so -1 shows that the case's
        // event cleared it and is not left over from an earlier case.
        rig.page ("kdHover", object ({ { "id", "sweep" } }));
        rig.page (c.event, object ({ { "id", c.id }, { "down", true }, { "x", 3 }, { "y", 4 } }));
        EXPECT_EQ (rig.editor->getControlParameterIndex (*rig.editor), c.index) << c.event << " " << c.id.toString();
    }
}

TEST (ParameterEvents, LearnArmsCapturesAndForgets)
{
    Rig rig;
    auto& p = *rig.processor;
    rig.page ("kdLearn");
    EXPECT_TRUE (p.requests.learnArmed.load());

    // The audio block takes the first controller it sees.
    p.requests.learnArmed = false;
    p.learnedCC = 7;
    // Disarmed with a controller learned, a press forgets it (-1) and does not arm again.
    rig.page ("kdLearn");
    EXPECT_FALSE (p.requests.learnArmed.load());
    EXPECT_EQ (p.learnedCC.load(), -1);

    rig.page ("kdLearn");
    EXPECT_TRUE (p.requests.learnArmed.load());
    rig.page ("kdLearn"); // armed and nothing learned yet: a second press disarms
    EXPECT_FALSE (p.requests.learnArmed.load());
    EXPECT_EQ (p.learnedCC.load(), -1);
}

TEST (ParameterEvents, NullCommandsMoveTheRigAndTellThePage)
{
    for (const char* command : { "kdNullpoint", "kdNullchase" })
    {
        Rig rig;
        rig.page (command);
        // Both commands answer with kdInit alone, even before kdReady.
        EXPECT_EQ (rig.names(), juce::StringArray ({ "kdInit" })) << command;
    }
}

TEST (Preferences, StoredInTheSettingsFileAndSentBack)
{
    Rig rig;
    rig.page ("kdReady");
    // Only the answers to the kdPrefSet events below are left to count.
    rig.sent.clear();

    // The page's key gets a "kd" prefix and a capital first letter in the file (helpOn becomes
    // kdHelpOn). Each accepted set answers with a full kdPrefs object holding every preference,
    // not just the one changed.
    rig.page ("kdPrefSet", object ({ { "key", "helpOn" }, { "value", false } }));
    rig.page ("kdPrefSet", object ({ { "key", "seenZeroTip" }, { "value", true } }));
    ASSERT_EQ (rig.names(), juce::StringArray ({ "kdPrefs", "kdPrefs" }));
    EXPECT_FALSE (static_cast<bool> (rig.sent[1].payload["helpOn"]));
    EXPECT_FALSE (static_cast<bool> (rig.sent[1].payload["seenChaseTip"]));
    EXPECT_TRUE (static_cast<bool> (rig.sent[1].payload["seenZeroTip"]));
    EXPECT_FALSE (kd::EditorSettings::readBool ("kdHelpOn", true));
    EXPECT_TRUE (kd::EditorSettings::readBool ("kdSeenZeroTip", false));
    EXPECT_FALSE (kd::EditorSettings::readBool ("kdSeenChaseTip", false));

    rig.sent.clear();
    // Keys match exactly: a wrong case, an already prefixed key, an empty key or an unknown key
    // gets no answer and writes nothing.
    for (const char* key : { "HelpOn", "helpon", "kdHelpOn", "", "volume" })
        rig.page ("kdPrefSet", object ({ { "key", key }, { "value", true } }));
    EXPECT_TRUE (rig.sent.empty());
    EXPECT_FALSE (kd::EditorSettings::file().loadFileAsString().contains ("volume"));

    // A new editor starts from the file.
    rig.editor.reset();
    // The new editor must send helpOn false on kdReady, and that value can only come from the
    // file.
    rig.open();
    rig.sent.clear();
    rig.page ("kdReady");
    EXPECT_FALSE (static_cast<bool> (rig.sent.back().payload["helpOn"]));
}

TEST (Preferences, AnUnwritableFileLeavesTheMemberTheTruth)
{
    Rig rig;
    ASSERT_TRUE (kd::EditorSettings::file().deleteFile()); // the rig's update base, already read
    // A folder in the file's place makes every write fail.
    ASSERT_TRUE (kd::EditorSettings::file().createDirectory());
    rig.page ("kdReady");
    rig.sent.clear();
    rig.page ("kdPrefSet", object ({ { "key", "helpOn" }, { "value", false } }));
    ASSERT_EQ (rig.names(), juce::StringArray ({ "kdPrefs" }));
    EXPECT_FALSE (static_cast<bool> (rig.sent[0].payload["helpOn"]));
    // Even though the write failed, kdReady still reports the editor's own false rather than the
    // file's default.
    rig.page ("kdReady");
    EXPECT_FALSE (static_cast<bool> (rig.sent.back().payload["helpOn"]));
}

// The name keeps only letters, digits, '_' and '-' ("shift!" gives "shift", "été" gives "t"). The
// detail keeps plain printable punctuation but drops quotes, '&', tab, newline, braces, '$', '`'
// and non-ASCII text, and is cut to 220 characters. The two are joined as "KD-UISHIFT  name
// detail".
TEST (UiShift, OnlyPlainCharactersReachTheLog)
{
    struct Case
    {
        juce::String what, detail, line;
    };
    const juce::String long300 = juce::String::repeatedString ("ab", 150);
    const Case cases[] = {
        { "shift!", "", "KD-UISHIFT  shift  " },
        { "bar_top-1", "x=3 <div> [a] (b) * #c /d; e:f,g.h+i", "KD-UISHIFT  bar_top-1  x=3 <div> [a] (b) * #c /d; e:f,g.h+i" },
        { "a\"b'c", "quote\" amp& tab\tend\nnew{}$`", "KD-UISHIFT  abc  quote amp tabendnew" },
        { "", long300, "KD-UISHIFT    " + long300.substring (0, 220) },
        { "", "", "KD-UISHIFT    " },
        { juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"), juce::String::fromUTF8 ("caf\xc3\xa9"), "KD-UISHIFT  t  caf" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kd::uiShiftLine (c.what, c.detail), c.line) << c.what;
}

TEST (UiShift, WritesOneLogLine)
{
    Rig rig;
    rig.page ("kdUiShift", object ({ { "what", "strip!" }, { "detail", "moved 3px" } }));
    // The page event reaches the log through the same line-building function tested above.
    EXPECT_TRUE (kd::Log::file().loadFileAsString().contains ("KD-UISHIFT  strip  moved 3px"));
}
