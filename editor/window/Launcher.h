#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// Opens an address, a file or a folder with the desktop's default program: `xdg-open` with the
// text as its one argument, started without a shell and without our open descriptors. Never
// blocks the caller; the child is reaped on a thread of its own. A missing xdg-open fails quietly.
// Returns false when the program could not be started.
bool launch (const juce::String& text);
} // namespace kd
