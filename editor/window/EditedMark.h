#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kd
{
// The app window's unsaved-changes mark: the title "KELDRA" gains " •" while the session is
// dirty (the Linux window has no mark of its own). Does nothing outside a document window.
void showEditedMark (juce::Component& editor, bool edited);

// Xlib turns window titles into text in the process's character type, which is ASCII in the
// "C" locale the program runs in, so the mark would be dropped: the app takes UTF-8 for it once
// at start. Numbers and the rest of the locale stay "C".
void useUtf8WindowTitles();
} // namespace kd
