#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace kd
{
// Parses XML that came from outside (a host's chunk, the clipboard, a file). Refuses, as not XML,
// text the framework's parser should not see: a document type declaration (its entities can
// expand without bound), a '<' inside an attribute value, an unclosed tag, comment, CDATA section
// or processing instruction, elements nested deeper than maxDepth (the parser recurses once per
// level, so deep nesting would exhaust the stack), and attribute values too dense with entities.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, int maxDepth = 8);

// Entities in attribute values. The parser appends each entity, and each piece of text between
// two, to the value decoded so far, measuring and copying all of it every time. Below 64 KB a copy
// is cheap; from there on it is a block the allocator maps and unmaps or trims off the heap, tens
// of times dearer a byte, and it stops every thread of the process: a value of 80,000 entities
// held the app's start for tens of seconds. So a value may hold so many entities, and its copies
// so much work, a far copy counting many times its length; past either it is too dense. The
// densest value the product writes is a stored key map at its 16 KB bound with every byte an
// entity: 16,384 entities and 2^27 of work.
namespace untrustedxml
{
constexpr int maxValueEntities = 65536;
constexpr size_t farLength = 64 * 1024;
constexpr std::uint64_t farWeight = 64;
// For one value and for all together: 65,536 entities in a row, or 4 copies of a 4 MB value, take
// about 0.15 s with the process to themselves.
constexpr std::uint64_t maxEntityWork = std::uint64_t (1) << 31;
} // namespace untrustedxml

// A text of values, each a child element of the root (a settings file), where a value too dense
// with entities costs only itself: the text is parsed with those attribute values emptied, and
// denseChildren gives the places, among the root's child elements, of the children that held
// one. Anything else the guard refuses refuses the whole text (xml null).
struct UntrustedValues
{
    std::unique_ptr<juce::XmlElement> xml;
    std::vector<int> denseChildren;
};
UntrustedValues parseUntrustedValues (const juce::String& text, int maxDepth);
} // namespace kd
