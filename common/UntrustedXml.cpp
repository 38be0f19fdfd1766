/*
 * Screens XML text in one forward pass before the framework's parser sees it, then parses it or
 * refuses it. scan walks the UTF-8 bytes tag by tag, skipping comments, CDATA sections and
 * processing instructions. It counts open elements against maxDepth and weighs each attribute
 * value's entity decoding, through entityAt, into a work total. parseUntrustedXml refuses the
 * whole text when the scan refuses it or finds any dense value. parseUntrustedValues instead cuts
 * the dense values' text out, parses what is left, and reports which root children held them.
 * Neither parses before scan has returned.
 */
#include "UntrustedXml.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace kd
{
namespace
{
    // What one '&' sequence costs: how many bytes the scan moves past, and an upper bound on the
    // UTF-8 bytes the parser makes of it.
    struct Entity
    {
        size_t length = 1;  // bytes it takes from the text
        size_t decoded = 1; // bytes it gives, at most
    };

    // Compares the start of s with a lowercase prefix, folding only ASCII capitals in s, so "AMP;"
    // matches "amp;" while a capital in the prefix would never match.
    bool startsWithIgnoringCase (std::string_view s, std::string_view prefix)
    {
        return s.size() >= prefix.size()
               && std::equal (prefix.begin(), prefix.end(), s.begin(),
                              [] (char a, char b) { return (b >= 'A' && b <= 'Z' ? (char) (b - 'A' + 'a') : b) == a; });
    }

    // The entity at s[at], a '&', as the parser decodes it. Anything else is taken as the '&'
    // alone, giving at most one character, and what follows as text.
    Entity entityAt (std::string_view s, size_t at)
    {
        const auto rest = s.substr (at + 1);
        // A named entity takes its name plus the '&' and decodes to one byte, whatever its case.
        // For example "&Lt;" takes 4 bytes.
        for (const std::string_view named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (startsWithIgnoringCase (rest, named))
                return { named.size() + 1, 1 };

        // Anything unrecognised moves one byte and is budgeted at four decoded bytes, the widest
        // UTF-8 character, so the bound holds whatever the parser makes of it.
        constexpr Entity unknown { 1, 4 };
        if (! rest.starts_with ('#'))
            return unknown;
        const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
        // The digit caps keep code within 64 bits. A longer run stops the loop before its ';', and
        // the sequence then counts as unknown.
        const size_t first = hex ? 2 : 1, maxDigits = hex ? 8 : 12;
        std::uint64_t code = 0;
        size_t i = first;
        for (; i < rest.size() && i - first < maxDigits; ++i)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) rest[i]);
            // getHexDigitValue also accepts a to f, so a decimal reference stops at any digit
            // above 9.
            if (digit < 0 || (! hex && digit > 9))
                break;
            code = code * (hex ? 16 : 10) + (std::uint64_t) digit;
        }
        // No digits, text ending before the ';', or any other stopping character gives unknown.
        // For example, "&#x41;" has rest "#x41;": i stops at 4 on the ';', so length is 6 and code
        // 0x41 decodes to one byte.
        if (i == first || i >= rest.size() || rest[i] != ';')
            return unknown;
        // The decoded size follows UTF-8 widths by code point: below 0x80 one byte, below 0x800
        // two, below 0x10000 three, else four.
        return { i + 2, code < 0x80 ? 1u : code < 0x800 ? 2u : code < 0x10000 ? 3u : 4u };
    }

    // What a scan found. refused starts true, so every early return refuses the text. Only a walk
    // that reaches the end sets it, from the total work.
    struct Scan
    {
        bool refused = true;
        std::vector<std::pair<size_t, size_t>> denseValues; // where each such value's text lies
        // Indexes of root children that hold a dense value. The walk meets children in rising
        // order, so comparing with the last entry keeps each index once.
        std::vector<int> denseChildren;
    };

    // Walks the text as the parser will, counting open elements. Every '<' outside a comment,
    // CDATA section or processing instruction is seen here, so the count is never below the
    // parser's own depth. Text between elements is gathered into a growing buffer, whose entities
    // cost no more than their length, so only attribute values are weighed.
    Scan scan (std::string_view s, int maxDepth)
    {
        Scan result;
        int depth = 0;
        int children = 0; // the root's child elements so far
        // Entity work of every value not found dense, summed over the whole text. Past
        // maxEntityWork the text is refused.
        std::uint64_t work = 0;
        size_t i = 0;
        // Moves i past the next end marker and reports whether one was found. On false, every
        // caller returns at once.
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
                    return result;
            }
            else if (rest.starts_with ("<![CDATA["))
            {
                if (! skipPast ("]]>", i + 9))
                    return result;
            }
            else if (rest.starts_with ("<!"))
            {
                // A '<!' that is neither a comment nor CDATA, such as a document type declaration,
                // refuses the text.
                return result;
            }
            else if (rest.starts_with ("<?"))
            {
                if (! skipPast ("?>", i + 2))
                    return result;
            }
            else if (rest.starts_with ("</"))
            {
                if (! skipPast (">", i + 2))
                    return result;
                // Clamping at zero keeps stray closing tags from pulling the count below the
                // parser's own depth.
                depth = std::max (depth - 1, 0);
            }
            else
            {
                // The root child this tag is, or lies in; none for the root itself.
                const int child = depth == 1 ? children++ : depth > 1 ? children - 1 : -1;
                // Per-tag state. quote holds the open attribute quote, or 0 outside a value. The
                // rest describe that value and are reset at each opening quote.
                char quote = 0;
                size_t valueStart = 0, decoded = 0;
                int entities = 0;
                bool textSinceEntity = false, dense = false;
                std::uint64_t valueWork = 0;
                size_t j = i + 1;
                for (; j < s.size(); ++j)
                {
                    const char c = s[j];
                    // A '<' anywhere inside a tag, quoted or not, refuses the text.
                    if (c == '<')
                        return result;
                    if (quote == 0)
                    {
                        if (c == '"' || c == '\'')
                        {
                            quote = c;
                            valueStart = j + 1;
                            decoded = 0;
                            entities = 0;
                            valueWork = 0;
                            textSinceEntity = dense = false;
                        }
                        else if (c == '>')
                        {
                            break;
                        }
                    }
                    else if (c == quote)
                    {
                        quote = 0;
                        // A value within both limits adds its work to the text's total. A dense
                        // one adds nothing, since its text is cut out instead.
                        if (! dense)
                        {
                            work += valueWork;
                            continue;
                        }
                        // A dense value on the root element itself has no child to drop it with,
                        // so the whole text is refused.
                        if (child < 0)
                            return result;
                        // Records the span between the quotes, so cutting it leaves the quotes and
                        // the attribute parses as empty.
                        result.denseValues.emplace_back (valueStart, j);
                        if (result.denseChildren.empty() || result.denseChildren.back() != child)
                            result.denseChildren.push_back (child);
                    }
                    else if (c == '&' && ! dense)
                    {
                        // The text before it, then the entity: each a copy of what is decoded.
                        using namespace untrustedxml;
                        // Models the parser appending to a growing value. Each copy is of
                        // everything decoded so far, weighted by farWeight once that reaches
                        // farLength. Text since the last entity is a second append, so it doubles
                        // the cost. For example, 70,000 decoded bytes with text before the '&' add
                        // 70,000 × 64 × 2 = 8,960,000.
                        const auto copy = decoded < farLength ? decoded : decoded * farWeight;
                        valueWork += copy * (textSinceEntity ? 2 : 1);
                        // Once dense, the rest of the value is not weighed: later '&'s fall to the
                        // plain-byte branch, and the value is only walked to its closing quote.
                        dense = ++entities > maxValueEntities || valueWork > maxEntityWork;
                        const auto entity = entityAt (s, j);
                        decoded += entity.decoded;
                        // Skips the entity's remaining bytes; the loop's increment takes the last
                        // one.
                        j += entity.length - 1;
                        textSinceEntity = false;
                    }
                    else
                    {
                        ++decoded;
                        textSinceEntity = true;
                    }
                }
                // Text that ends inside a tag leaves it unclosed, and the text is refused.
                if (j == s.size())
                    return result;
                // A tag ending in "/>" opens nothing. Any other opening tag that goes past
                // maxDepth refuses the text.
                if (s[j - 1] != '/' && ++depth > maxDepth)
                    return result;
                i = j + 1;
            }
        }
        // A full walk is refused only by the summed work of the values it kept.
        result.refused = work > untrustedxml::maxEntityWork;
        return result;
    }
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, int maxDepth)
{
    // The scan reads the string's own UTF-8 bytes through a view.
    const auto found = scan (std::string_view (text.toRawUTF8()), maxDepth);
    // Here any dense value refuses the whole text; only parseUntrustedValues keeps the rest.
    if (found.refused || ! found.denseValues.empty())
        return {};
    return juce::parseXML (text);
}

UntrustedValues parseUntrustedValues (const juce::String& text, int maxDepth)
{
    const std::string_view s (text.toRawUTF8());
    const auto found = scan (s, maxDepth);
    if (found.refused)
        return {};
    if (found.denseValues.empty())
        return { juce::parseXML (text), {} };

    std::string kept;
    size_t from = 0;
    // Copies the text between the dense spans, which scan listed in order, dropping each value's
    // bytes but keeping its quotes. For example, name="&amp;&amp;…" becomes name="".
    for (const auto& [begin, end] : found.denseValues)
    {
        kept.append (s.substr (from, begin - from));
        from = end;
    }
    kept.append (s.substr (from));
    // Parses the cut copy, turned back from UTF-8 with its exact byte length.
    return { juce::parseXML (juce::String::fromUTF8 (kept.data(), (int) kept.size())), found.denseChildren };
}
} // namespace kd
