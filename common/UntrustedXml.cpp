#include "UntrustedXml.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace kd
{
namespace
{
    // Walks the text as the parser will, counting open elements. Every '<' outside a comment,
    // CDATA section or processing instruction is seen here, so the count is never below the
    // parser's own depth.
    // The parser appends each entity it decodes by measuring the text decoded so far, so a value
    // dense with entities costs the square of its length: 800 KB of "&quot;" holds a start for
    // minutes. This bounds that work, counted from the raw length (an upper bound), far above any
    // file of ours and at well under a second.
    constexpr std::uint64_t maxEntityWork = std::uint64_t (1) << 35;

    bool isShallowPlainXml (std::string_view s, int maxDepth)
    {
        int depth = 0;
        size_t i = 0;
        size_t runStart = 0; // where the current text or attribute value began
        std::uint64_t entityWork = 0;
        const auto entity = [&] (size_t at)
        {
            entityWork += at - runStart;
            return entityWork <= maxEntityWork;
        };
        const auto skipPast = [&] (std::string_view end, size_t from)
        {
            const auto at = s.find (end, from);
            i = at == std::string_view::npos ? std::string_view::npos : at + end.size();
            return at != std::string_view::npos;
        };

        while (i < s.size())
        {
            if (s[i] != '<')
            {
                if (s[i] == '&' && ! entity (i))
                    return false;
                ++i;
                continue;
            }
            const auto rest = s.substr (i);
            if (rest.starts_with ("<!--"))
            {
                if (! skipPast ("-->", i + 4))
                    return false;
            }
            else if (rest.starts_with ("<![CDATA["))
            {
                if (! skipPast ("]]>", i + 9))
                    return false;
            }
            else if (rest.starts_with ("<!"))
            {
                return false;
            }
            else if (rest.starts_with ("<?"))
            {
                if (! skipPast ("?>", i + 2))
                    return false;
            }
            else if (rest.starts_with ("</"))
            {
                if (! skipPast (">", i + 2))
                    return false;
                depth = std::max (depth - 1, 0);
            }
            else
            {
                char quote = 0;
                size_t j = i + 1;
                for (; j < s.size(); ++j)
                {
                    const char c = s[j];
                    if (c == '<')
                        return false;
                    if (quote != 0)
                    {
                        if (c == quote)
                            quote = 0;
                        else if (c == '&' && ! entity (j))
                            return false;
                    }
                    else if (c == '"' || c == '\'')
                    {
                        quote = c;
                        runStart = j;
                    }
                    else if (c == '>')
                    {
                        break;
                    }
                }
                if (j == s.size())
                    return false;
                if (s[j - 1] != '/' && ++depth > maxDepth)
                    return false;
                i = j + 1;
            }
            runStart = i;
        }
        return true;
    }
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, int maxDepth)
{
    const auto* utf8 = text.toRawUTF8();
    if (! isShallowPlainXml (std::string_view (utf8), maxDepth))
        return {};
    return juce::parseXML (text);
}
} // namespace kd
