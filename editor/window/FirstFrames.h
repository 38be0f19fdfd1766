#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kd
{
// What a window shows before the program has drawn it. On Linux the framework creates its windows
// with no background, so until its first paint reaches the X server a window shows whatever the
// window manager left there (white, under many themes).

// Has the X server fill the window in this colour itself, from its map on, before any paint.
void fillBeforePaint (juce::ComponentPeer& peer, juce::Colour colour);
} // namespace kd
