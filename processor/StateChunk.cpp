#include "StateChunk.h"

#include "common/UntrustedXml.h"

namespace kd
{
namespace
{
    constexpr juce::uint32 kMagic = 0x21324356; // "VC2!"
}

std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != kMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const int count = std::min (length, sizeInBytes - 8);
    if (! juce::CharPointer_UTF8::isValidString (text, count))
        return {};
    return parseUntrustedXml (juce::String::fromUTF8 (text, count));
}
} // namespace kd
