/*
 * Tests on a real display that kd::openSettingsWindow keeps a single settings dialog. A second
 * call reuses the open one and brings it to the front. Escape closes it and clears the
 * SafePointer, and a later call opens a new one. Dialogs are counted by title, and runX sends real
 * key presses through an external X client.
 */
#include "editor/window/KDSettings.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
int settingsWindowsOnDesktop()
{
    int n = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == "KELDRA Settings")
            ++n;
    return n;
}

// Runs an X client to its end while our message loop keeps serving the display.
bool runX (const juce::StringArray& command)
{
    juce::ChildProcess p;
    if (! p.start (command))
        return false;
    // The loop is pumped rather than only waited on, so the framework keeps answering the display
    // while the client runs. The exit code is read even after the 10 s limit.
    pumpUntil ([&p] { return ! p.isRunning(); }, 10000);
    const auto output = p.readAllProcessOutput();
    if (p.getExitCode() != 0)
        ADD_FAILURE() << command.joinIntoString (" ") << ": " << output;
    return p.getExitCode() == 0;
}
} // namespace

TEST (OnDisplaySettingsWindow, OneWindowBroughtToFrontAndEscapeClosesIt)
{
    juce::Component::SafePointer<juce::DialogWindow> settingsWindow;
    std::vector<std::pair<int, int>> reports;
    const auto callback = [&reports] (int a, int b) { reports.emplace_back (a, b); };

    kd::openSettingsWindow (settingsWindow, callback, 300, 10);
    ASSERT_NE (settingsWindow, nullptr);
    const auto* first = settingsWindow.getComponent();
    EXPECT_TRUE (settingsWindow->isUsingNativeTitleBar());
    EXPECT_FALSE (settingsWindow->isResizable());
    EXPECT_EQ (settingsWindow->getContentComponent()->getBounds().getWidth(), KDSettings::width);
    EXPECT_EQ (settingsWindow->getContentComponent()->getBounds().getHeight(), KDSettings::height);
    // Showing on a real display happens asynchronously, hence the pump for up to 20 s.
    ASSERT_TRUE (pumpUntil ([&] { return settingsWindow->isShowing(); }, 20000));

    // Another window over it, then a second open: still one window, now in front.
    juce::DocumentWindow other ("other", juce::Colours::black, 0);
    other.setBounds (0, 0, 800, 600);
    other.setVisible (true);
    other.toFront (true);
    pumpMessages (100);

    kd::openSettingsWindow (settingsWindow, callback, 300, 10);
    EXPECT_EQ (settingsWindow.getComponent(), first);
    EXPECT_EQ (settingsWindowsOnDesktop(), 1);
    auto& desktop = juce::Desktop::getInstance();
    // The last desktop component is taken as the frontmost, so the reused dialog must be above
    // other.
    EXPECT_EQ (desktop.getComponent (desktop.getNumComponents() - 1), first);
    EXPECT_TRUE (reports.empty()) << "opening reports nothing";

    // Escape, pressed in the backups field, closes the window; the weak reference goes with it.
    auto* content = dynamic_cast<KDSettings*> (settingsWindow->getContentComponent());
    ASSERT_NE (content, nullptr);
    content->backupsField.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return content->backupsField.hasKeyboardFocus (false); }, 20000));
    // The key goes to whichever window has focus, which is why focus on the backups field is
    // awaited first.
    ASSERT_TRUE (runX ({ "xdotool", "key", "Escape" }));
    EXPECT_TRUE (pumpUntil ([&] { return settingsWindow == nullptr; }, 20000));
    EXPECT_EQ (settingsWindowsOnDesktop(), 0);
    EXPECT_TRUE (reports.empty());

    // A new one opens after that.
    kd::openSettingsWindow (settingsWindow, callback, 1800, 3);
    ASSERT_NE (settingsWindow, nullptr);
    EXPECT_EQ (settingsWindowsOnDesktop(), 1);
    // Deleting the dialog directly also nulls the SafePointer, as closing with Escape did.
    delete settingsWindow.getComponent();
    EXPECT_EQ (settingsWindow, nullptr);
}
