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

// The per-user cache root ($XDG_CACHE_HOME, default ~/.cache).
juce::File cache();

// The user's own folders, as config()/user-dirs.dirs names them (XDG_MUSIC_DIR, XDG_DESKTOP_DIR,
// XDG_DOWNLOAD_DIR, with $HOME expanded), else ~/Music, ~/Desktop, ~/Downloads. The framework's
// own lookup reads the literal ~/.config/user-dirs.dirs and knows no Downloads folder.
juce::File music();
juce::File desktop();
juce::File downloads();
} // namespace kd::folders
