#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kd
{
// Whether a component can be seen: showing as the framework counts it (visible, its window not
// minimised) and, on X, its window viewable. A host that hides the window holding a plug-in's
// editor unmaps a window above ours, which the framework never hears of.
bool isOnScreen (const juce::Component& component);
} // namespace kd
