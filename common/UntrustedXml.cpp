#include "UntrustedXml.h"

#include <algorithm>
#include <string_view>

namespace kd
{
namespace
{
    // Walks the text as the parser will, counting open elements. Every '<' outside a comment,
    // CDATA section or processing instruction is seen here, so the count is never below the
    // parser's own depth.
    bool isShallowPlainXml (std::string_view s, int maxDepth)
    {
        int depth = 0;
        size_t i = 0;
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
                    }
                    else if (c == '"' || c == '\'')
                    {
                        quote = c;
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
