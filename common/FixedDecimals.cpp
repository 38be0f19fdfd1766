#include "FixedDecimals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace kd
{
namespace
{
    std::string printed (const char* format, int precision, double v)
    {
        const int length = std::snprintf (nullptr, 0, format, precision, v);
        std::string text ((size_t) std::max (length, 0) + 1, '\0');
        std::snprintf (text.data(), text.size(), format, precision, v);
        text.resize ((size_t) std::max (length, 0));
        return text;
    }
} // namespace

juce::String fixedDecimals (double v, int decimals)
{
    decimals = std::max (decimals, 0);
    if (! std::isfinite (v))
        return printed ("%.*f", decimals, v);

    // A double has at most 53 - exponent binary fraction digits, and each needs exactly one
    // decimal digit, so printing that many decimals is exact: no rounding has happened yet.
    int exponent = 0;
    std::frexp (v, &exponent);
    const int exactDecimals = std::max (decimals + 1, 53 - exponent);
    std::string digits = printed ("%.*f", exactDecimals, std::fabs (v));

    const auto point = digits.find ('.');
    const bool roundUp = digits[point + (size_t) decimals + 1] >= '5';
    digits.resize (decimals > 0 ? point + (size_t) decimals + 1 : point);

    if (roundUp)
    {
        auto i = digits.size();
        for (; i > 0; --i)
        {
            char& c = digits[i - 1];
            if (c == '.')
                continue;
            if (c != '9')
            {
                ++c;
                break;
            }
            c = '0';
        }
        if (i == 0)
            digits.insert (digits.begin(), '1');
    }

    if (std::signbit (v))
        digits.insert (digits.begin(), '-');
    return digits;
}
} // namespace kd
