#pragma once

#include "editor/window/EditorServices.h"
#include "UpdateCheck.h"

namespace kd
{
// "Check for Updates…": starts a check and, once it has ended, says what it found. "is the latest
// build" only after a check that ended "not newer"; a failed check says so; a newer version opens
// no box (the banner announces it); a build without an update server says that at once and asks
// nobody. Message thread only.
class UpdatePrompt
{
public:
    explicit UpdatePrompt (EditorServices& servicesToUse) : services (servicesToUse) {}

    void checkNow (UpdateCheck& worker);

    // The timer's tick: the box of the check asked for, once the worker has stopped.
    void tick (const UpdateCheck& worker);

    bool isWaiting() const { return waiting; }

private:
    void show (juce::MessageBoxIconType icon, const juce::String& text);

    EditorServices& services;
    bool waiting = false;
};
} // namespace kd
