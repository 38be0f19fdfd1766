#include "UntrustedJson.h"

#include <string_view>

namespace kd
{
namespace
{
    // Counts open arrays and objects outside strings. A quote inside a string is skipped only
    // when escaped, as the parser reads it, so the count is never below the parser's own depth.
    bool isShallowJson (std::string_view s, int maxDepth)
    {
        int depth = 0;
        bool inString = false;
        for (size_t i = 0; i < s.size(); ++i)
        {
            const char c = s[i];
            if (inString)
            {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
            }
            else if (c == '"')
            {
                inString = true;
            }
            else if (c == '[' || c == '{')
            {
                if (++depth > maxDepth)
                    return false;
            }
            else if ((c == ']' || c == '}') && depth > 0)
            {
                --depth;
            }
        }
        return true;
    }
} // namespace

juce::var parseUntrustedJson (const juce::String& text, int maxDepth, size_t maxBytes)
{
    const auto* utf8 = text.toRawUTF8();
    const std::string_view s (utf8);
    if (s.size() > maxBytes || ! isShallowJson (s, maxDepth))
        return {};

    juce::var parsed;
    if (juce::JSON::parse (text, parsed).failed())
        return {};
    return parsed;
}
} // namespace kd
