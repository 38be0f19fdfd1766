#include "common/UntrustedXml.h"

#include <gtest/gtest.h>

namespace
{
juce::String element (const juce::String& encodedValue) { return "<R><V name=\"k\" val=\"" + encodedValue + "\"/></R>"; }

juce::String repeated (const char* text, int times) { return juce::String::repeatedString (text, times); }
} // namespace

// A value may hold 65,536 entities, and only a few far into a long value; the densest the product
// writes, a stored key map at its 16 KB bound written by the framework's writer with every
// character an entity, is far inside.
TEST (UntrustedXml, AnAttributeValueHoldsSoManyEntities)
{
    juce::XmlElement keyMap ("R");
    keyMap.setAttribute ("val", "{" + repeated ("\t", 16382) + "}");
    struct Case
    {
        const char* what;
        juce::String text;
        bool taken;
    };
    const Case cases[] = {
        { "a stored key map of tabs at its bound", keyMap.toString(), true },
        { "65,536 entities", element (repeated ("&lt;", 65536)), true },
        { "65,537 entities", element (repeated ("&lt;", 65537)), false },
        { "4 entities after 4 MB", element (repeated ("x", 4 << 20) + repeated ("&amp;", 4)), true },
        { "64 entities after 4 MB", element (repeated ("x", 4 << 20) + repeated ("&amp;", 64)), false },
        { "characters written as numbers count as decoded", element (repeated ("&#233;", 32768)), true },
        { "40,000 levels written as entities", element (repeated ("&lt;a>", 40000) + repeated ("&lt;/a>", 40000)), false },
        { "entities in text count for nothing", "<R>" + repeated ("&lt;a>", 80000) + "</R>", true },
        { "two values at the limit, beyond the work of all", "<R><V a=\"" + repeated ("&lt;", 65536) + "\" b=\"" + repeated ("&lt;", 65536) + "\"/></R>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (kd::parseUntrustedXml (c.text) != nullptr, c.taken);
    }
}

// For a file of values, a value too dense costs only the child that holds it: the child is named
// and read without it, the others whole. Dense anywhere else, or anything else refused, and the
// whole text is refused.
TEST (UntrustedXml, ValuesTooDenseAreLeftOutOneByOne)
{
    const auto dense = repeated ("&quot;", 70000);
    const auto read = kd::parseUntrustedValues ("<R><V name=\"a\" val=\"1\"/><V name=\"b\" val=\"" + dense + "\"/>text<V name=\"c\"><E x=\""
                                                    + dense + "\" y=\"2\"/></V><V name=\"d\" val=\"&amp;\"/></R>",
                                                8);
    ASSERT_NE (read.xml, nullptr);
    EXPECT_EQ (read.denseChildren, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (read.xml->getChildByAttribute ("name", "a")->getStringAttribute ("val"), "1");
    EXPECT_EQ (read.xml->getChildByAttribute ("name", "b")->getStringAttribute ("val"), "");
    EXPECT_EQ (read.xml->getChildByAttribute ("name", "c")->getChildByName ("E")->getStringAttribute ("y"), "2");
    EXPECT_EQ (read.xml->getChildByAttribute ("name", "d")->getStringAttribute ("val"), "&");

    EXPECT_EQ (kd::parseUntrustedValues ("<R a=\"" + dense + "\"><V name=\"a\" val=\"1\"/></R>", 8).xml, nullptr);
    EXPECT_EQ (kd::parseUntrustedValues ("<R><V name=\"a\" val=\"" + dense + "\"/><V><V><V/></V></V></R>", 2).xml, nullptr);
}
