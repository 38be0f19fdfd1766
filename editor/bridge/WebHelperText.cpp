/*
 * Undoes the byte-per-character garbling of page events: textFromByteChars reassembles one text,
 * decodeTexts applies it at every depth of a payload, and WebHelperText decides from each ready
 * event's probe whether to apply it to that event and later ones.
 */
#include "WebHelperText.h"

#include "editor/bridge/PagePayload.h"

#include <string>

namespace kd
{
namespace
{
    // Numbers, booleans and other values that are not text pass through unchanged.
    juce::var decodeTexts (const juce::var& v)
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

    // The page's ready event carries "é" (two bytes in UTF-8) as its probe.
    constexpr const char* probeEvent = "kdReady";
    constexpr const char* probeProperty = "probe";

    // Only the fixed text one character per byte shows garbling; whole, anything else or none
    // leaves the texts as they came.
    bool arrivedOnePerByte (const juce::String& probe)
    {
        // The probe != sent test matters: sent on its own is a lone byte and not valid UTF-8, so
        // textFromByteChars returns it unchanged, and a whole probe would otherwise count as
        // garbled. An empty probe fails both tests.
        const auto sent = juce::String::charToString (0xe9);
        return probe != sent && textFromByteChars (probe) == sent;
    }
} // namespace

juce::String textFromByteChars (const juce::String& received)
{
    std::string bytes;
    bool ascii = true;
    for (auto p = received.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // A character above 0xff cannot be one byte, so the text came whole.
        if (c > 0xff)
            return received;
        ascii = ascii && c < 0x80;
        bytes.push_back (static_cast<char> (c));
    }
    if (ascii || ! juce::CharPointer_UTF8::isValidString (bytes.data(), static_cast<int> (bytes.size())))
        return received;
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

juce::var WebHelperText::asPageSent (const juce::String& event, const juce::var& received)
{
    if (event == probeEvent)
    {
        const auto probe = PagePayload (received).text (probeProperty);
        // Every ready event sets the reading afresh.
        current = arrivedOnePerByte (probe) ? Reading::fromByteChars : Reading::asArrived;
    }
    return current == Reading::fromByteChars ? decodeTexts (received) : received;
}
} // namespace kd
