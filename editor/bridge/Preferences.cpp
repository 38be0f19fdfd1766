/*
 * Keeps three page flags reachable by name through pointers to members: load fills them from the
 * settings store, set writes one member and its stored copy together, and payload hands all three
 * to the page.
 */
#include "Preferences.h"

#include "editor/window/EditorSettings.h"

namespace kd
{
namespace
{
    bool Preferences::* memberFor (const juce::String& key)
    {
        if (key == "helpOn") return &Preferences::helpOn;
        if (key == "seenChaseTip") return &Preferences::seenChaseTip;
        if (key == "seenZeroTip") return &Preferences::seenZeroTip;
        return nullptr;
    }

    // Capitalises the first letter and adds the prefix, so "seenZeroTip" becomes "kdSeenZeroTip",
    // the same name load reads.
    juce::String storedKey (const juce::String& key) { return "kd" + key.substring (0, 1).toUpperCase() + key.substring (1); }
} // namespace

void Preferences::load()
{
    helpOn = EditorSettings::readBool ("kdHelpOn", true);
    seenChaseTip = EditorSettings::readBool ("kdSeenChaseTip", false);
    seenZeroTip = EditorSettings::readBool ("kdSeenZeroTip", false);
}

bool Preferences::set (const juce::String& key, bool value)
{
    const auto member = memberFor (key);
    if (member == nullptr)
        return false;
    this->*member = value;
    EditorSettings::write (storedKey (key), value);
    return true;
}

juce::var Preferences::payload() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("helpOn", helpOn);
    o->setProperty ("seenChaseTip", seenChaseTip);
    o->setProperty ("seenZeroTip", seenZeroTip);
    return juce::var (o);
}
} // namespace kd
