/*
 * Builds one log line from two page texts, filtering each to an allowed character set before
 * joining them.
 */
#include "UiShiftLine.h"

namespace kd
{
namespace
{
    bool isAsciiAlnum (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

    juce::String keep (const juce::String& text, const char* extra)
    {
        const juce::String allowed (extra);
        juce::String out;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (isAsciiAlnum (*p) || allowed.containsChar (*p))
                out += *p;
        return out;
    }
} // namespace

juce::String uiShiftLine (const juce::String& what, const juce::String& detail)
{
    // The 220 cut applies after filtering, so dropped characters don't count; the kind is not cut.
    return "KD-UISHIFT  " + keep (what, "-_") + "  " + keep (detail, " .,:;=+-_#/()[]<>*").substring (0, 220);
}
} // namespace kd
