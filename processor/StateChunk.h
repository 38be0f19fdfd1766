#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// Reads the host's state chunk: "VC2!", a little-endian length, the XML text, a zero byte.
// Returns null for a chunk that is too small, has another magic, a length of zero or below (as a
// signed number), text that is not valid UTF-8 or not acceptable XML. A length beyond the data
// reads to the end of the data.
std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes);
} // namespace kd
