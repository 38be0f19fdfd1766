/*
 * Compares dotted versions one component at a time. component walks past k dots, then
 * leadingNumber parses the text up to the next dot the way a C integer read does. isNewer returns
 * at the first of three components that differs.
 */
#include "VersionOrder.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace kd::versions
{
namespace
{
    int leadingNumber (std::string_view s)
    {
        size_t i = 0;
        while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
            ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            negative = s[i++] == '-';

        // Saturates instead of overflowing, so a long run of digits stays at the end of the range.
        long long value = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            value = std::min (value * 10 + (s[i] - '0'), (long long) INT_MAX + 1);
        if (negative)
            return (int) -value;
        return (int) std::min (value, (long long) INT_MAX);
    }
} // namespace

int component (const juce::String& version, int k)
{
    std::string_view rest (version.toRawUTF8());
    for (int i = 0; i < k; ++i)
    {
        const auto dot = rest.find ('.');
        if (dot == std::string_view::npos)
            return 0;
        rest.remove_prefix (dot + 1);
    }
    return leadingNumber (rest.substr (0, rest.find ('.')));
}

bool isNewer (const juce::String& found, const juce::String& running)
{
    for (int k = 0; k < 3; ++k)
        if (const int a = component (found, k), b = component (running, k); a != b)
            return a > b;
    return false;
}
} // namespace kd::versions
