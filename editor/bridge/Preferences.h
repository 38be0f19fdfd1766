#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// The page's three preferences. Read from the settings file once, when an editor starts; after
// that the members are the truth and each change is written through at once.
struct Preferences
{
    bool helpOn = true;
    bool seenChaseTip = false;
    bool seenZeroTip = false;

    void load();

    // A key of the bridge ("helpOn", "seenChaseTip", "seenZeroTip"): sets the member and stores it
    // as "kd" + the key with a capital. Any other key, in any other case, changes nothing and
    // returns false. A file that cannot be written loses only the stored copy.
    bool set (const juce::String& key, bool value);

    // kdPrefs.
    juce::var payload() const;
};
} // namespace kd
