#pragma once

#include "TempHome.h"
#include "processor/ChainProcessor.h"
#include "processor/StateChunk.h"

#include <gtest/gtest.h>

#include <cmath>

// Small helpers for tests of the processor's saved state.
namespace statekit
{
inline juce::MemoryBlock stateOf (ChainProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void load (ChainProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// "VC2!", the length field (the text's byte count unless given), the text, a zero byte.
inline juce::MemoryBlock chunkOf (const juce::String& text, std::optional<juce::uint32> length = std::nullopt)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) length.value_or ((juce::uint32) text.getNumBytesAsUTF8()));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The user preset folder is fixed at its first use for the whole process: tests that touch it
// take it through here, so that it lies in a temporary home that lasts until the process ends.
inline const juce::File& presetFolder()
{
    static TempHome home;
    return ChainProcessor::presetDirRef();
}

inline float valueOf (ChainProcessor& processor, const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

// What must hold after any state load: every parameter and base entry finite, the host's
// normalised values within 0..1, and every "PARAM" value the next save writes a finite number.
inline void expectSaneState (ChainProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        EXPECT_TRUE (std::isfinite (p->getValue()));
        EXPECT_GE (p->getValue(), 0.0f);
        EXPECT_LE (p->getValue(), 1.0f);
    }
    for (const auto& [id, value] : processor.presetBase)
        EXPECT_TRUE (std::isfinite (value)) << id;
    const auto saved = stateOf (processor);
    const auto tree = kd::readStateChunk (saved.getData(), (int) saved.getSize());
    ASSERT_NE (tree, nullptr);
    for (const auto* child : tree->getChildWithTagNameIterator ("PARAM"))
    {
        const auto text = child->getStringAttribute ("value");
        EXPECT_TRUE (text.isNotEmpty() && text.containsOnly ("0123456789.-+eE")) << text;
        EXPECT_TRUE (std::isfinite (text.getDoubleValue())) << text;
    }
}
} // namespace statekit
