#include "editor/bridge/PageTransport.h"

#include <gtest/gtest.h>

namespace
{
juce::var withJson (const juce::String& text)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("json", text);
    o->setProperty ("n", 3);
    return juce::var (o);
}

// The script as the framework's own emit writes it, for texts short enough for its escaping.
juce::String frameworkScript (const juce::String& name, const juce::var& payload)
{
    const auto escaped = juce::JSON::toString (payload, true).replace ("\\", "\\\\").replace ("'", "\\'");
    return "window.__JUCE__.backend.emitByBackend(" + name.quoted() + ", " + escaped.quoted ('\'') + ");";
}

// The text of the script's single-quoted literal, as the page's JavaScript reads it.
juce::String literalOf (const juce::String& script)
{
    const juce::String head = "window.__JUCE__.backend.emitByBackend(\"kdKeymap\", '";
    const juce::String tail = "');";
    EXPECT_TRUE (script.startsWith (head));
    EXPECT_TRUE (script.endsWith (tail));
    const auto body = script.substring (head.length(), script.length() - tail.length());
    juce::MemoryOutputStream out;
    for (const auto* c = body.toRawUTF8(); *c != 0; ++c)
    {
        if (*c == '\\')
        {
            ++c;
        }
        else
        {
            EXPECT_NE (*c, '\'') << "an unescaped quote ends the literal";
        }
        out.writeByte (*c);
    }
    return out.toUTF8();
}
} // namespace

// Every text reaches the page as it was, in one pass however many backslashes and quotes it
// holds: a key map of 400,000 quoted quotes (800 KB) too.
TEST (PageScript, TheTextReachesThePageUnchanged)
{
    const juce::String texts[] = {
        "plain",
        "\"double\" and 'single' quotes",
        "back\\slash \\\\ and \\\" and \\'",
        "line\nbreak\ttab\r\x01",
        juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x8e\x9b"),
        "{\"play\":{\"code\":\"" + juce::String::repeatedString ("\\\"", 400000) + "\"}}",
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.substring (0, 40));
        const auto payload = withJson (text);
        const auto script = kd::pageEventScript ("kdKeymap", payload);
        const auto json = literalOf (script);
        EXPECT_EQ (json, juce::JSON::toString (payload, true));
        EXPECT_EQ (juce::JSON::parse (json)["json"].toString(), text);
        if (text.length() < 1000)
        {
            EXPECT_EQ (script, frameworkScript ("kdKeymap", payload));
        }
    }
}
