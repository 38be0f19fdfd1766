#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The app's message box: the page's dark card, its face and colours, a whole small icon (or
// none), the buttons left to right in the caller's order. It answers with the position of the
// button pressed (0 for the first); Escape and the window manager's close answer the last, where
// callers put Cancel. Message thread only.
namespace kd
{
void showMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                     const juce::StringArray& buttons, std::function<void (int)> answer);
} // namespace kd
