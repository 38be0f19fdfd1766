#include "common/UntrustedJson.h"

#include <gtest/gtest.h>

TEST (UntrustedJson, ParsesPlainObjectsAndArrays)
{
    const auto object = kd::parseUntrustedJson (R"({"version":"1.0.0","a":[{"b":"[[[{"}]})");
    ASSERT_TRUE (object.isObject());
    EXPECT_EQ (object["version"].toString(), "1.0.0");
    EXPECT_EQ (object["a"][0]["b"].toString(), "[[[{");
    EXPECT_TRUE (kd::parseUntrustedJson ("[1,2]").isArray());
}

TEST (UntrustedJson, RefusesDeepNestingOversizeAndNonJson)
{
    EXPECT_TRUE (kd::parseUntrustedJson ("[[[[[[[[1]]]]]]]]").isArray());
    EXPECT_TRUE (kd::parseUntrustedJson ("[[[[[[[[[1]]]]]]]]]").isVoid());

    // Deep enough to exhaust the stack if the parser ever saw it.
    const auto deep = juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000);
    EXPECT_TRUE (kd::parseUntrustedJson (deep).isVoid());

    // An escaped quote does not end a string, so brackets after it still count.
    EXPECT_TRUE (kd::parseUntrustedJson (R"(["\"[[[[[[[[[[["])").isArray());
    EXPECT_TRUE (kd::parseUntrustedJson (R"(["\\", [[[[[[[[1]]]]]]]]])").isVoid());

    const auto big = "{\"n\":\"" + juce::String::repeatedString ("x", 100) + "\"}";
    EXPECT_TRUE (kd::parseUntrustedJson (big, 8, 200).isObject());
    EXPECT_TRUE (kd::parseUntrustedJson (big, 8, 50).isVoid());

    for (const auto* text : { "", "not json", "{\"a\":", "\"text\"" })
        EXPECT_TRUE (kd::parseUntrustedJson (text).isVoid()) << text;
}
