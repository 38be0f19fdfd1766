#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kd
{
// Hosts copy the size hints of the plug-in's own window onto the window they put it in. The
// framework declares the current size of a window that is not resizable as both its minimum and
// its maximum, on every move or resize, so a host would never let the editor grow or shrink.

// Declares these limits (logical pixels) on the peer's window instead. Call it after the
// framework has set the window's size.
void declareSizeLimits (juce::ComponentPeer& peer, juce::Point<int> minimum, juce::Point<int> maximum);
} // namespace kd
