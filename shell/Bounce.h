#pragma once

#include <juce_core/juce_core.h>

#include <optional>

class ChainProcessor;
class StandaloneShell;

namespace kd
{
// What the bounce's save chooser opens with: the session's Bounces folder (else Music/KELDRA/
// Bounces, created) and the session's name with the format's extension.
struct BounceChooser
{
    juce::String title;
    juce::File initialFile;
    juce::String wildcard;
};

// Nothing while no audio is loaded or a bounce runs (the page's "kdExport" then does nothing).
std::optional<BounceChooser> bounceChooser (const StandaloneShell& shell, bool aiff);

// The chooser's answer: the engine record and the audio heads from the processor now, the region
// from the trim window, and the worker started. False when nothing was started: no file chosen,
// or a bounce still runs (never waited for here); the editor then answers "kdExportCancel".
bool startBounce (ChainProcessor& processor, StandaloneShell& shell, const juce::File& chosen, bool aiff, int bits);
} // namespace kd
