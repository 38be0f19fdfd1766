#include "WebHelperText.h"

#include <string>

namespace kd
{
namespace
{
    [[maybe_unused]] juce::var decodeTexts (const juce::var& v)
    {
        if (v.isString())
            return textFromByteChars (v.toString());
        if (const auto* items = v.getArray())
        {
            juce::Array<juce::var> decoded;
            for (const auto& item : *items)
                decoded.add (decodeTexts (item));
            return decoded;
        }
        if (const auto* object = v.getDynamicObject())
        {
            auto* decoded = new juce::DynamicObject();
            for (const auto& property : object->getProperties())
                decoded->setProperty (property.name, decodeTexts (property.value));
            return juce::var (decoded);
        }
        return v;
    }
} // namespace

juce::String textFromByteChars (const juce::String& received)
{
    std::string bytes;
    bool ascii = true;
    for (auto p = received.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c > 0xff)
            return received;
        ascii = ascii && c < 0x80;
        bytes.push_back (static_cast<char> (c));
    }
    if (ascii || ! juce::CharPointer_UTF8::isValidString (bytes.data(), static_cast<int> (bytes.size())))
        return received;
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

juce::var payloadAsPageSent (const juce::var& received)
{
   #if JUCE_LINUX || JUCE_BSD
    // Exact there: every text of an event has come through the helper's byte-per-character reading.
    return decodeTexts (received);
   #else
    return received;
   #endif
}
} // namespace kd
