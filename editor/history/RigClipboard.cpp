/*
 * Wraps a rig's XML in a versioned clipboard element, and unwraps pasted text by taking either the
 * wrapper's first child element or a bare rig root.
 */
#include "RigClipboard.h"

#include "common/UntrustedXml.h"
#include "common/Version.h"

namespace kd
{
namespace
{
    const juce::String kWrapper { "KELDRA-RIG" };

    // A rig text is a few kilobytes; anything far larger is refused before it is parsed.
    constexpr size_t kMaxClipboardBytes = 1 << 20;

    const juce::XmlElement* firstChildElement (const juce::XmlElement& parent)
    {
        // Text nodes, such as whitespace between elements, are skipped.
        for (const auto* child : parent.getChildIterator())
            if (! child->isTextElement())
                return child;
        return nullptr;
    }
} // namespace

juce::String rigClipboardText (const juce::String& rigText)
{
    juce::XmlElement wrapper (kWrapper);
    wrapper.setAttribute ("version", kVersionText);
    // Rig text that does not parse leaves the wrapper childless, so pasting it back is refused.
    if (auto rig = parseUntrustedXml (rigText))
        wrapper.addChildElement (rig.release());
    return wrapper.toString();
}

std::optional<juce::String> rigTextFromClipboard (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > kMaxClipboardBytes)
        return std::nullopt;
    const auto root = parseUntrustedXml (text);
    if (root == nullptr)
        return std::nullopt;
    // The wrapper tag is matched ignoring case; any other root is taken as the rig itself.
    const auto* rig = root->getTagName().equalsIgnoreCase (kWrapper) ? firstChildElement (*root) : root.get();
    if (rig == nullptr)
        return std::nullopt;
    return rig->toString();
}
} // namespace kd
