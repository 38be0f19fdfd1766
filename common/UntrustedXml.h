#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// Parses XML that came from outside (a host's chunk, the clipboard, a file). Refuses, as not XML,
// text the framework's parser should not see: a document type declaration (its entities can
// expand without bound), a '<' inside an attribute value, an unclosed tag, comment, CDATA section
// or processing instruction, elements nested deeper than maxDepth (the parser recurses once per
// level, so deep nesting would exhaust the stack), and values so dense with entities that the
// parser, whose cost grows with their square, would take seconds.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, int maxDepth = 8);
} // namespace kd
