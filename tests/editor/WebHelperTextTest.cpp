#include "editor/bridge/WebHelperText.h"
#include "EditorRig.h"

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

// The two kinds of the framework's web helper: JUCE 9.0.4's on Linux reads the JSON text it gets
// from WebKit one character per byte, a fixed one reads it as UTF-8.
enum class Helper { byteChars, whole };

const char* nameOf (Helper h) { return h == Helper::byteChars ? "byte-per-character helper" : "UTF-8 helper"; }

// What the helper hands the view's listener for a payload the page sent.
juce::var delivered (Helper helper, const juce::var& sent)
{
    const auto json = juce::JSON::toString (sent, true);
    return juce::JSON::parse (helper == Helper::byteChars ? byteChars (json.toRawUTF8()) : json);
}

// The page's ready event as the page sends it.
juce::var pageReady() { return editorrig::object ({ { "probe", utf8 ("\xc3\xa9") } }); }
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

// Texts at every depth: property values, nested objects, array items and lists sent as JSON text,
// once the page's ready event has told the helper apart.
TEST (WebHelperText, EveryTextOfAPayloadArrivesAsSentWithEitherHelper)
{
    const char* const json = R"({"name": "Caf\u00e9 \u9375\u76e4 \ud83c\udfb9", "json": "[\"\\u00e9\", \"\u76e4\"]",
        "typed": "Caf\u00c3\u00a9", "id": 3, "on": true, "sec": 1.5, "none": null,
        "combo": {"code": "\u00e9"}, "menu": ["\ud83c\udfb9", {"name": "\u9375"}, 7]})";
    const auto sent = juce::JSON::parse (json);
    for (const auto helper : { Helper::byteChars, Helper::whole })
    {
        SCOPED_TRACE (nameOf (helper));
        const auto received = delivered (helper, sent);
        if (helper == Helper::byteChars)
        {
            ASSERT_NE (juce::JSON::toString (received, true), juce::JSON::toString (sent, true));
        }
        kd::WebHelperText texts;
        texts.asPageSent ("kdReady", delivered (helper, pageReady()));
        EXPECT_EQ (juce::JSON::toString (texts.asPageSent ("kdSessLoad", received), true), juce::JSON::toString (sent, true));
    }
}

// A name typed in the page reaches the editor as typed whichever helper hands it over: saved as a
// preset through the view's listener, it is the preset base the editor tells the page. The ready
// event tells the helpers apart again after a reload; before the first, texts are taken as they
// arrive (the page's only event then, its key-map request, holds none).
TEST (WebHelperText, NamesTypedInThePageArriveAsTypedWithEitherHelper)
{
    struct Case
    {
        Helper helper;
        int readies; // ready events before the name: 2 for a reloaded page
        const char* typed;
    };
    const Case cases[] = {
        { Helper::byteChars, 1, "Caf\xc3\xa9 \xe9\x8d\xb5\xe7\x9b\xa4 \xf0\x9f\x8e\xb9" },
        { Helper::byteChars, 1, "Caf\xc3\x83\xc2\xa9" }, // "CafÃ©" typed as such
        { Helper::byteChars, 2, "Caf\xc3\x83\xc2\xa9" },
        { Helper::whole, 1, "Caf\xc3\xa9 \xe9\x8d\xb5\xe7\x9b\xa4 \xf0\x9f\x8e\xb9" },
        { Helper::whole, 1, "Caf\xc3\x83\xc2\xa9" },
        { Helper::whole, 2, "Caf\xc3\x83\xc2\xa9" },
        { Helper::whole, 0, "Caf\xc3\x83\xc2\xa9" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (nameOf (c.helper)) + ", " + juce::String (c.readies) + " ready events, " + utf8 (c.typed));
        editorrig::Rig rig;
        for (int i = 0; i < c.readies; ++i)
            rig.fromView ("kdReady", delivered (c.helper, pageReady()));
        EXPECT_EQ (rig.names().contains ("kdInit"), c.readies > 0) << "the ready event reaches its handler";
        rig.fromView ("kdSavePreset", delivered (c.helper, editorrig::object ({ { "name", utf8 (c.typed) } })));
        EXPECT_EQ (rig.last ("kdBase")["_preset"].toString(), utf8 (c.typed));
    }
}
