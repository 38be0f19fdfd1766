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
    while (base.isNotEmpty() && ! legalName (base + suffix).endsWith (legalSuffix))
        base = base.dropLastCharacters (1);
    return base + suffix;
}
} // namespace kd::session
