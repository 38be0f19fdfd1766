#pragma once

#include <juce_core/juce_core.h>

// Where per-user files live. The product's folder names stay as on the Mac; only the roots
// map to their XDG counterparts.
namespace kd::folders
{
// The logs root ($XDG_STATE_HOME, default ~/.local/state), in place of ~/Library/Logs.
juce::File logs();

// The per-user configuration root ($XDG_CONFIG_HOME, default ~/.config), in place of both
// ~/Library/Application Support and the user application data folder ~/Library.
juce::File config();
} // namespace kd::folders
