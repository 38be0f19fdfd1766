/*
 * Turns free text into on-disk names: legalName guards the names the framework would read as
 * special folders, withSuffix shortens a base until a suffix survives legalising, and
 * firstFreeName tries numbered suffixes through withSuffix against the caller's taken test.
 */
#include "SessionNames.h"

namespace kd::session
{
juce::String legalName (const juce::String& text)
{
    const auto legal = juce::File::createLegalFileName (text);
    if (legal.isEmpty() || legal == "." || legal == ".." || legal.startsWithChar ('~'))
        return "_" + legal;
    return legal;
}

juce::String withSuffix (const juce::String& name, const juce::String& suffix)
{
    auto base = name;
    const auto legalSuffix = juce::File::createLegalFileName (suffix);
    // Each pass tests the legalised whole, since the length cut falls on its end; with the base
    // used up, the loop ends and only the suffix is returned.
    while (base.isNotEmpty() && ! legalName (base + suffix).endsWith (legalSuffix))
        base = base.dropLastCharacters (1);
    return base + suffix;
}

juce::String firstFreeName (const juce::String& name, const std::function<bool (const juce::String&)>& taken)
{
    if (! taken (name))
        return name;
    for (int n = 2; n <= 999; ++n)
        if (const auto candidate = withSuffix (name, " " + juce::String (n)); ! taken (candidate))
            return candidate;
    return withSuffix (name, " " + juce::Time::getCurrentTime().formatted ("%H.%M.%S"));
}
} // namespace kd::session
