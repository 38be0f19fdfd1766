#pragma once

#include <functional>

// The app's close button, the window manager's close and Quit all ask the open editor first
// (the unsaved-changes prompt); without an editor they quit as the wrapper does. One per process.
class KDCloseGuard
{
public:
    // Set by the editor's guard set-up, emptied by its destructor.
    static void setAsk (std::function<void()> ask);
    static void clearAsk();
    static bool hasAsk();

    // Runs the ask when one is set; false when none is, so the caller quits its own way.
    static bool ask();

    // The action the prompt runs once the user has agreed: the wrapper saves the processor's
    // state, then the message loop stops, which quits the app.
    static void confirmedQuit();

    KDCloseGuard() = delete;
};
