/*
 * Parses addresses as raw bytes. split finds a scheme followed by "://" and reads the authority up
 * to the first '/', '?' or '#'. hostOf checks the host[:port] form, and isFetchable adds the
 * scheme rules. resolve builds a redirect target from the answering address's scheme and origin.
 */
#include "UpdateAddress.h"

#include <optional>
#include <string>
#include <string_view>

namespace kd::updateAddress
{
namespace
{
    bool isAlpha (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool isDigit (char c) { return c >= '0' && c <= '9'; }

    // The length of a leading "scheme:", or 0 when the text has none.
    size_t schemeLength (std::string_view s)
    {
        if (s.empty() || ! isAlpha (s[0]))
            return 0;
        for (size_t i = 1; i < s.size(); ++i)
        {
            const char c = s[i];
            if (c == ':')
                return i;
            if (! isAlpha (c) && ! isDigit (c) && c != '+' && c != '-' && c != '.')
                return 0;
        }
        return 0;
    }

    struct Parts
    {
        std::string scheme; // lower case
        std::string_view authority;
        size_t pathAt = 0; // where the path (or query) begins
    };

    std::optional<Parts> split (std::string_view s)
    {
        const auto n = schemeLength (s);
        if (n == 0 || s.substr (n, 3) != "://")
            return {};
        Parts p;
        // Setting bit 0x20 lowercases letters; digits and '+', '-', '.' already have it, so they
        // pass unchanged.
        for (size_t i = 0; i < n; ++i)
            p.scheme += (char) (s[i] | 0x20);
        const auto start = n + 3;
        const auto end = std::min (s.find_first_of ("/?#", start), s.size());
        p.authority = s.substr (start, end - start);
        p.pathAt = end;
        return p;
    }

    bool isDecimalUpTo (std::string_view s, int most)
    {
        // At most five digits, so the int cannot overflow before the range test; e.g. "65536"
        // fails against 65535.
        if (s.empty() || s.size() > 5)
            return false;
        int v = 0;
        for (const char c : s)
        {
            if (! isDigit (c))
                return false;
            v = v * 10 + (c - '0');
        }
        return v <= most;
    }

    bool isLoopbackHost (std::string_view host)
    {
        if (host == "[::1]")
            return true;
        int parts = 0;
        for (std::string_view rest = host;; ++parts)
        {
            const auto dot = rest.find ('.');
            const auto part = rest.substr (0, dot);
            if (! isDecimalUpTo (part, 255) || (parts == 0 && part != "127"))
                return false;
            if (dot == std::string_view::npos)
                break;
            rest.remove_prefix (dot + 1);
        }
        return parts == 3;
    }

    // The host of an authority without user information; empty when the form is not host[:port].
    std::string_view hostOf (std::string_view authority)
    {
        std::string_view host = authority, port;
        // A bracketed host keeps its brackets, and what follows ']' must be empty or a port; e.g.
        // "h:" fails, its port being empty.
        if (authority.starts_with ('['))
        {
            const auto close = authority.find (']');
            if (close == std::string_view::npos)
                return {};
            host = authority.substr (0, close + 1);
            port = authority.substr (close + 1);
        }
        else if (const auto colon = authority.find (':'); colon != std::string_view::npos)
        {
            host = authority.substr (0, colon);
            port = authority.substr (colon);
        }
        if (! port.empty() && ! (port[0] == ':' && isDecimalUpTo (port.substr (1), 65535)))
            return {};
        return host;
    }
} // namespace

bool isFetchable (const juce::String& address)
{
    const std::string_view s (address.toRawUTF8());
    // Any byte up to space, DEL or a backslash refuses the address before parsing.
    for (const char c : s)
        if ((unsigned char) c <= 0x20 || c == 0x7f || c == '\\')
            return false;

    const auto parts = split (s);
    // '@' or '%' anywhere in the authority refuses it.
    if (! parts || parts->authority.find_first_of ("@%") != std::string_view::npos)
        return false;
    const auto host = hostOf (parts->authority);
    if (host.empty())
        return false;
    if (parts->scheme == "https")
        return true;
    return parts->scheme == "http" && isLoopbackHost (host);
}

juce::String resolve (const juce::String& from, const juce::String& location)
{
    const auto loc = location.trim();
    const std::string_view l (loc.toRawUTF8());
    // An empty Location comes back empty; one with its own scheme comes back as it stands.
    if (l.empty() || schemeLength (l) > 0)
        return loc;

    const std::string_view f (from.toRawUTF8());
    const auto parts = split (f);
    if (! parts)
        return {};
    const auto origin = juce::String::fromUTF8 (f.data(), (int) parts->pathAt);
    // A scheme-relative "//host/p" takes the answering address's scheme.
    if (l.starts_with ("//"))
        return juce::String (parts->scheme) + ":" + loc;
    if (l.starts_with ('/'))
        return origin + loc;

    // A relative path replaces the last segment of the answering address's path.
    const auto path = f.substr (parts->pathAt, f.find_first_of ("?#", parts->pathAt) - parts->pathAt);
    const auto lastSlash = path.rfind ('/');
    const auto folder = lastSlash == std::string_view::npos ? std::string_view ("/") : path.substr (0, lastSlash + 1);
    return origin + juce::String::fromUTF8 (folder.data(), (int) folder.size()) + loc;
}
} // namespace kd::updateAddress
