#include <gtest/gtest.h>

// Xlib's types come in through the framework's own header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/window/EditedMark.h"
#include "MessagePump.h"

namespace
{
// The title the window manager reads from the window (xprop prints UTF-8 only in a UTF-8 locale).
juce::String xTitle (juce::DocumentWindow& window)
{
    // The framework leaves the new name in Xlib's buffer; in the editor the timer's next round
    // trip sends it. Sent here, so the server has it before xprop asks.
    juce::X11Symbols::getInstance()->xFlush (juce::XWindowSystem::getInstance()->getDisplay());
    ::setenv ("LC_ALL", "C.UTF-8", 1);
    juce::ChildProcess p;
    const auto id = juce::String ((juce::int64) (juce::pointer_sized_int) window.getWindowHandle());
    if (! p.start (juce::StringArray { "xprop", "-id", id, "WM_NAME" }))
        return {};
    pumpUntil ([&p] { return ! p.isRunning(); }, 10000);
    return juce::String::fromUTF8 (p.readAllProcessOutput().toRawUTF8())
        .fromFirstOccurrenceOf ("= \"", false, false)
        .upToLastOccurrenceOf ("\"", false, false);
}

// The framework hands the name to the X server on its own loop.
bool xTitleBecomes (juce::DocumentWindow& window, const juce::String& expected)
{
    return pumpUntil ([&] { return xTitle (window) == expected; }, 20000);
}
} // namespace

TEST (OnDisplayEditedMark, TitleFollowsTheSessionsDirtyState)
{
    juce::DocumentWindow window ("KELDRA", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (true);
    auto* editor = new juce::Component();
    editor->setSize (400, 200);
    window.setContentOwned (editor, true);
    window.setVisible (true);
    ASSERT_TRUE (xTitleBecomes (window, "KELDRA"));

    const auto marked = juce::String (juce::CharPointer_UTF8 ("KELDRA \xe2\x80\xa2"));
    kd::showEditedMark (*editor, true);
    EXPECT_EQ (window.getName(), marked);
    EXPECT_TRUE (xTitleBecomes (window, marked)) << xTitle (window);

    kd::showEditedMark (*editor, false);
    EXPECT_EQ (window.getName(), juce::String ("KELDRA"));
    EXPECT_TRUE (xTitleBecomes (window, "KELDRA")) << xTitle (window);

    juce::Component loose; // a plug-in's editor in a host's window: nothing to mark
    kd::showEditedMark (loose, true);
    EXPECT_EQ (loose.getName(), juce::String());
}
