#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace kd
{
// The rig as the system clipboard carries it: a "KELDRA-RIG" element with the version that
// wrote it, around the rig text's "KELDRA" element, in the framework's default XML text format.
juce::String rigClipboardText (const juce::String& rigText);

// The rig text inside a clipboard text: the first child of a "KELDRA-RIG" wrapper, or the root
// itself (a bare rig text pastes too), written out again. Nothing for text over 1 MiB, text that
// is not XML that can be read safely, or a wrapper without a child. The wrapper's version is not
// read, so a rig copied by another version pastes; whether the element is a rig is the
// processor's to decide.
std::optional<juce::String> rigTextFromClipboard (const juce::String& text);
} // namespace kd
