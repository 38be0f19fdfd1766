#include "editor/window/OnScreen.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
bool becomes (const juce::Component& c, bool onScreen) { return pumpUntil ([&] { return kd::isOnScreen (c) == onScreen; }, 10000); }
} // namespace

// The editor is seen only while its window is: not hidden, not minimised, and not inside a host's
// window that the host has hidden, which the framework does not notice.
TEST (OnDisplayOnScreen, FollowsItsWindowAndTheHostsWindowAroundIt)
{
    juce::DocumentWindow window ("KELDRA on screen", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setUsingNativeTitleBar (true);
    juce::Component content;
    content.setSize (300, 200);
    window.setContentNonOwned (&content, true);
    window.setVisible (true);
    ASSERT_TRUE (becomes (content, true));

    window.setMinimised (true);
    EXPECT_TRUE (becomes (content, false)) << "minimised";
    window.setMinimised (false);
    EXPECT_TRUE (becomes (content, true));
    window.setVisible (false);
    EXPECT_TRUE (becomes (content, false)) << "hidden";
    window.setVisible (true);
    ASSERT_TRUE (becomes (content, true));

    // A plug-in's editor: a window of its own inside the host's, as the framework's wrapper puts it.
    juce::Component editor;
    editor.setSize (200, 100);
    editor.setVisible (true);
    editor.addToDesktop (0, window.getWindowHandle());
    ASSERT_TRUE (becomes (editor, true));
    window.setVisible (false); // the user closed it; the host keeps the editor
    EXPECT_TRUE (becomes (editor, false)) << "inside the hidden host window";
    EXPECT_TRUE (editor.isShowing()) << "the framework alone would still count it as showing";
    window.setVisible (true);
    EXPECT_TRUE (becomes (editor, true));
    editor.removeFromDesktop();
}
