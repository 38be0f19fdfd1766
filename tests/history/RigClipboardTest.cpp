/*
 * Tests copy, cut and paste of whole rigs through the HistoryRig's one-text clipboard. They check
 * the wrapped text a copy writes, and that wrapped or bare rig text from another processor pastes
 * as one "Paste" step. Empty, malformed, deep, entity-heavy and oversized texts must each be
 * refused with a kdRigPasteFail message and nothing changed. Further tests cover a non-numeric
 * value falling back to its default, a paste of the current rig adding no step, and a cut copying
 * the rig, resetting it and being undone.
 */
#include "HistoryRig.h"

#include "common/Version.h"

#include <gtest/gtest.h>

namespace
{
class RigClipboardTest : public HistoryTest
{
protected:
    // A rig text from another processor, its drive at 2 and its base named "* Elsewhere".
    static juce::String otherRig (bool wrapped)
    {
        // A second processor is used so the text differs from the fixture's rig, both in drive and
        // in its base name.
        ChainProcessor other;
        auto* drive = other.apvts.getParameter ("drive");
        drive->setValueNotifyingHost (drive->convertTo0to1 (2.0f));
        other.capturePresetBase ("* Elsewhere", false);
        // A HistoryRig is built around the other processor only to get its wrapped clipboard text;
        // `wrapped` false gives the bare paramStateXml instead.
        HistoryRig otherEditor (other);
        return wrapped ? otherEditor.events.rigClipboardText() : other.paramStateXml();
    }
};

// This builds a wrapper holding `depth` nested empty <a> elements. For example, depth 2 gives
// <a><a></a></a> inside the KELDRA-RIG tags.
juce::String nested (int depth)
{
    std::string text = "<KELDRA-RIG version=\"" + std::string (kd::kVersionText) + "\">";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return juce::String (text + "</KELDRA-RIG>");
}
} // namespace

TEST_F (RigClipboardTest, CopyTextWrapsTheRigText)
{
    editor.events.onRigCopy();
    const auto& text = editor.clipboard;
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.substring (0, 60);
    // Once every CR LF pair is removed, no lone CR or LF may remain, which proves each line break
    // is CR LF.
    EXPECT_EQ (text.replace ("\r\n", "").containsAnyOf ("\r\n"), false) << "every line ends CR LF";

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "KELDRA-RIG");
    EXPECT_EQ (root->getStringAttribute ("version"), juce::String (kd::kVersionText));
    EXPECT_EQ (juce::String (kd::kVersionText), "0.3.82");
    ASSERT_EQ (root->getNumChildElements(), 1);

    const auto* rig = root->getFirstChildElement();
    EXPECT_EQ (rig->getTagName(), "KELDRA");
    int params = 0;
    for (const auto* child : rig->getChildWithTagNameIterator ("PARAM"))
        params += child->hasAttribute ("id") && child->hasAttribute ("value") ? 1 : 0;
    EXPECT_EQ (params, 50);
    // The preset base is expected as the rig's last child, after the PARAM elements.
    const auto* base = rig->getChildElement (rig->getNumChildElements() - 1);
    EXPECT_EQ (base->getTagName(), "KDPRESETBASE");
    EXPECT_EQ (base->getStringAttribute ("name"), "* Default");

    // The child is the rig text itself.
    EXPECT_TRUE (rig->isEquivalentTo (juce::parseXML (processor.paramStateXml()).get(), false));
}

TEST_F (RigClipboardTest, WrappedAndBareRigTextsPaste)
{
    for (const bool wrapped : { true, false })
    {
        editor.clipboard = otherRig (wrapped);
        // The counts are taken at the start of each pass, so each pass checks its own single push
        // and single step.
        const int pushes = editor.rigPushes;
        const int steps = history().size();

        editor.events.onRigPaste();
        EXPECT_NEAR (editor.real ("drive"), 2.0f, 1e-5f) << wrapped;
        EXPECT_EQ (processor.presetBaseCopy().name, "* Elsewhere");
        EXPECT_EQ (editor.count ("kdRigPasteFail"), 0);
        EXPECT_EQ (editor.rigPushes, pushes + 1);
        EXPECT_EQ (history().size(), steps + 1);
        EXPECT_EQ (history().undoLabel(), "Paste");

        // Resetting and recording the defaults as a step makes the second pass's paste a real
        // change. Pasting the rig the history already holds would add no step.
        processor.resetParamsToDefault();
        editor.events.historyRecord ({}, {});
    }
}

// A text from another version pastes: the wrapper's version is not read.
TEST_F (RigClipboardTest, AnotherVersionsRigPastes)
{
    // Only the wrapper's version attribute is swapped for another number; the rig inside stays the
    // same.
    editor.clipboard = otherRig (true).replace ("version=\"" + juce::String (kd::kVersionText) + "\"", "version=\"9.9.9\"");
    ASSERT_TRUE (editor.clipboard.contains ("9.9.9"));
    EXPECT_TRUE (editor.events.pasteRig());
    EXPECT_NEAR (editor.real ("drive"), 2.0f, 1e-5f);
}

TEST_F (RigClipboardTest, RefusedTextsChangeNothing)
{
    const auto rig = otherRig (true);
    // This pads the rig text with spaces to exactly `bytes` UTF-8 bytes. For example, 1 << 20
    // gives 1048576 bytes, and one byte more must be refused.
    const auto padded = [&] (int bytes) { return rig + juce::String::repeatedString (" ", bytes - (int) rig.getNumBytesAsUTF8()); };
    ASSERT_TRUE (editor.events.applyRigClipboard (padded (1 << 20))) << "exactly 1 MiB still pastes";
    // After the accepted 1 MiB paste, the rig and history are reset, so `before` is the defaults
    // and every refused case must leave one entry.
    processor.resetParamsToDefault();
    editor.events.historyReset();
    const auto before = processor.paramStateXml();

    struct Case
    {
        const char* what;
        juce::String text;
    } cases[] = {
        { "an empty clipboard", "" },
        { "not XML", "drive=2" },
        { "an empty wrapper", "<KELDRA-RIG version=\"" + juce::String (kd::kVersionText) + "\"/>" },
        { "a wrapper around text", "<KELDRA-RIG version=\"" + juce::String (kd::kVersionText) + "\">KELDRA</KELDRA-RIG>" },
        { "a foreign root", "<PRESET><PARAM id=\"drive\" value=\"2\"/></PRESET>" },
        { "a foreign child", "<KELDRA-RIG><PRESET><PARAM id=\"drive\" value=\"2\"/></PRESET></KELDRA-RIG>" },
        { "deep nesting", nested (200000) },
        { "a value dense with entities", rig.replaceFirstOccurrenceOf ("<PARAM ", "<PARAM note=\"" + juce::String::repeatedString ("&quot;", 80000) + "\" ") },
        { "over 1 MiB", padded ((1 << 20) + 1) },
    };
    int refusals = 0;
    for (const auto& c : cases)
    {
        editor.clipboard = c.text;
        editor.events.onRigPaste();
        // The count is pre-incremented, so each case must add exactly one failure message, no more
        // and no fewer.
        EXPECT_EQ (editor.count ("kdRigPasteFail"), ++refusals) << c.what;
        EXPECT_EQ (processor.paramStateXml(), before) << c.what;
        EXPECT_EQ (history().size(), 1) << c.what;
    }
    // The failure message carries an object with no properties.
    EXPECT_EQ (editor.last ("kdRigPasteFail").getDynamicObject()->getProperties().size(), 0);

    // The Paste command refuses the same way but tells the page nothing.
    EXPECT_FALSE (editor.events.pasteRig());
    // The failure count stays where the loop left it.
    EXPECT_EQ (editor.count ("kdRigPasteFail"), refusals);
}

TEST_F (RigClipboardTest, AValueThatIsNoNumberTakesItsDefault)
{
    editor.set ("drive", 2.0f);
    auto text = otherRig (true);
    const auto start = text.indexOf ("id=\"drive\"");
    ASSERT_GE (start, 0);
    // Adding 7, the length of value=", puts valueAt on the first character of drive's value. The
    // next line replaces everything up to the closing quote with "loud".
    const auto valueAt = text.indexOf (start, "value=\"") + 7;
    text = text.replaceSection (valueAt, text.indexOfChar (valueAt, '"') - valueAt, "loud");
    ASSERT_TRUE (text.contains ("\"loud\""));

    editor.clipboard = text;
    editor.events.onRigPaste();
    EXPECT_EQ (editor.count ("kdRigPasteFail"), 0);
    // The expected value is drive's default, taken from its default normalised value converted to
    // a real one.
    EXPECT_EQ (editor.real ("drive"), processor.apvts.getParameter ("drive")->convertFrom0to1 (processor.apvts.getParameter ("drive")->getDefaultValue()));
    EXPECT_EQ (processor.presetBaseCopy().name, "* Elsewhere") << "the rest of the text applied";
}

TEST_F (RigClipboardTest, PastingOurOwnCopyAddsNoStep)
{
    // Three moves settled together make a single step, so the history holds the reset entry and
    // one more.
    editor.set ("drive", 2.0f);
    editor.set ("park", 123.4f);
    editor.set ("vspd", 85.0f);
    editor.settle();
    ASSERT_EQ (history().size(), 2);
    const int sends = editor.count ("kdHistory");

    editor.events.onRigCopy();
    editor.events.onRigPaste();
    EXPECT_EQ (editor.count ("kdRigPasteFail"), 0);
    EXPECT_EQ (history().size(), 2);
    // No kdHistory was sent for the paste either, since the history did not change.
    EXPECT_EQ (editor.count ("kdHistory"), sends);
    // Sixty more ticks show that the auto-recorder does not turn the paste into a step later.
    editor.ticks (60);
    EXPECT_EQ (history().size(), 2);
}

TEST_F (RigClipboardTest, CutCopiesTheRigResetsItAndUndoBringsItBack)
{
    editor.set ("drive", 2.0f);
    editor.set ("mix", 0.2f);
    editor.settle();
    // The text and snapshot are taken before the cut, to compare against the clipboard and against
    // the undo.
    const auto copied = editor.events.rigClipboardText();
    const auto rigBefore = editor.events.rigSnapshot();

    editor.events.rigCut();
    EXPECT_EQ (editor.clipboard, copied);
    // A fresh processor supplies the default rig that the cut should leave.
    ChainProcessor fresh;
    EXPECT_EQ (editor.events.rigSnapshot(), kd::rigSnapshotOf (fresh)) << "the rig is \"Default\"";
    EXPECT_EQ (processor.presetBaseCopy().name, "* Default");
    EXPECT_EQ (history().undoLabel(), "Cut");

    editor.events.onRigUndo();
    EXPECT_EQ (editor.events.rigSnapshot(), rigBefore);
    // Redo returns to the cut state, so the paste that follows must restore the rig from the
    // clipboard alone.
    editor.events.onRigRedo();
    editor.events.onRigPaste();
    EXPECT_EQ (editor.events.rigSnapshot(), rigBefore) << "and the cut rig pastes back";
}
