#include <gtest/gtest.h>

// Xlib's types come in through the framework's own header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/window/OnScreen.h"
#include "MessagePump.h"

namespace
{
bool becomes (const juce::Component& c, bool onScreen) { return pumpUntil ([&] { return kd::isOnScreen (c) == onScreen; }, 10000); }

// A framed window with some content, shown: whether the content came on the screen.
bool showWith (juce::DocumentWindow& window, juce::Component& content)
{
    window.setUsingNativeTitleBar (true);
    content.setSize (300, 200);
    window.setContentNonOwned (&content, true);
    window.setVisible (true);
    return becomes (content, true);
}
} // namespace

// The editor is seen only while its window is: not hidden, not minimised, and not inside a host's
// window that the host has hidden, which the framework does not notice.
TEST (OnDisplayOnScreen, FollowsItsWindowAndTheHostsWindowAroundIt)
{
    juce::DocumentWindow window ("KELDRA on screen", juce::Colours::black, juce::DocumentWindow::allButtons);
    juce::Component content;
    ASSERT_TRUE (showWith (window, content));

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

// The check is a round trip to the X server made from the editor's timer: the events it pulls in
// meanwhile must still reach the windows, with nothing more from the server to wake the loop.
TEST (OnDisplayOnScreen, EventsThatArriveDuringTheCheckAreHandled)
{
    struct Window final : juce::DocumentWindow
    {
        Window() : DocumentWindow ("KELDRA close", juce::Colours::black, allButtons) {}
        void closeButtonPressed() override { closed = true; }
        bool closed = false;
    } window;
    juce::Component content;
    ASSERT_TRUE (showWith (window, content));
    pumpMessages (200);

    // The window manager's close, sent from a connection of its own and through the server
    // before the check.
    auto* x = juce::X11Symbols::getInstance();
    auto* other = x->xOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    XEvent close {};
    close.xclient.type = ClientMessage;
    close.xclient.window = (::Window) window.getWindowHandle();
    close.xclient.message_type = x->xInternAtom (other, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long) x->xInternAtom (other, "WM_DELETE_WINDOW", False);
    close.xclient.data.l[1] = CurrentTime;
    x->xSendEvent (other, close.xclient.window, False, NoEventMask, &close);
    x->xSync (other, False);
    x->xCloseDisplay (other);

    EXPECT_TRUE (kd::isOnScreen (content));
    EXPECT_TRUE (pumpUntil ([&] { return window.closed; }, 3000)) << "the close waited in Xlib's queue";
}
