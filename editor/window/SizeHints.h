#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kd
{
// Hosts copy the size hints of the plug-in's own window onto the window they put it in. The
// framework declares the current size of a window that is not resizable as both its minimum and
// its maximum, on every move or resize, so a host would never let the editor grow or shrink.

// What a window tells the window manager about its size, in logical pixels; a limit left at 0 x 0
// is not declared. With an aspect (width over height), a drag of the window's frame keeps
// (width - base width) / (height - base height) at it; maximised or tiled, the window manager
// gives the size it has room for.
struct SizeHints
{
    juce::Point<int> minimum, maximum, base;
    double aspect = 0.0;
};

// Declares them on the peer's window instead of what the framework declared, and sends them at
// once: what Xlib queues goes out only when the framework next reads from the server, which an
// idle plug-in window may not do for a long time. Call it after the framework has set the
// window's size.
void declareSizeHints (juce::ComponentPeer& peer, const SizeHints& hints);
} // namespace kd
