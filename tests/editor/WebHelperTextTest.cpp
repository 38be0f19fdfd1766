#include "editor/bridge/WebHelperText.h"

#include <gtest/gtest.h>

namespace
{
// A UTF-8 text as the Linux web helper hands it over: each byte one character.
juce::String byteChars (const char* utf8)
{
    juce::String s;
    for (const auto* b = utf8; *b != 0; ++b)
        s += juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (*b)));
    return s;
}

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

TEST (WebHelperText, ByteCharsThatFormUtf8AreDecoded)
{
    const char* const texts[] = {
        "",
        "Take 1",
        "Caf\xc3\xa9",                                           // é, two bytes
        "\xe9\x8d\xb5\xe7\x9b\xa4",                              // CJK, three bytes each
        "\xf0\x9f\x8e\xb9",                                      // an emoji, four bytes
        "\xf0\x9d\x84\x9e clef",                                 // another four-byte character
        "Caf\xc3\xa9 \xe9\x8d\xb5\xe7\x9b\xa4 \xf0\x9f\x8e\xb9", // all of them
        "\xc3\x83\xc2\xa9",                                      // "Ã©" typed as such
    };
    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (kd::textFromByteChars (byteChars (text)), utf8 (text));
    }
}

TEST (WebHelperText, AnyOtherTextIsLeftAsItIs)
{
    const juce::String texts[] = {
        juce::String::charToString (0xe9),                               // a lone é: no UTF-8
        byteChars ("a\x80z"),                                            // a continuation without a lead
        byteChars ("Caf\xc3"),                                           // cut short
        byteChars ("\xc3 z"),                                            // a lead without its continuation
        byteChars ("\xc0\xaf"),                                          // overlong "/"
        byteChars ("\xed\xa0\x80"),                                      // a surrogate
        byteChars ("\xf4\x90\x80\x80"),                                  // beyond U+10FFFF
        byteChars ("\xc3\xa9") + juce::String::charToString (0x937d),    // a character above 0xFF
        utf8 ("\xe9\x8d\xb5\xe7\x9b\xa4 \xf0\x9f\x8e\xb9"),              // already whole
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.toStdString());
        EXPECT_EQ (kd::textFromByteChars (text), text);
    }
}

// Texts at every depth: property values, nested objects, array items and lists sent as JSON text.
TEST (WebHelperText, EveryTextOfAPayloadIsDecoded)
{
    const auto garbled = [] (const char* json) { return juce::JSON::parse (byteChars (json)); };
    const char* const json = R"({"name": "Caf\u00e9 \u9375\u76e4 \ud83c\udfb9", "json": "[\"\\u00e9\", \"\u76e4\"]",
        "id": 3, "on": true, "sec": 1.5, "none": null,
        "combo": {"code": "\u00e9"}, "menu": ["\ud83c\udfb9", {"name": "\u9375"}, 7]})";
    // The same payload as the page sent it, and as the helper hands it over.
    const auto sent = juce::JSON::parse (json);
    const auto received = garbled (juce::JSON::toString (sent, true).toRawUTF8());
    ASSERT_NE (juce::JSON::toString (received, true), juce::JSON::toString (sent, true));
    EXPECT_EQ (juce::JSON::toString (kd::payloadAsPageSent (received), true), juce::JSON::toString (sent, true));
}
