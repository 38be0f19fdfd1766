#pragma once

#include <juce_core/juce_core.h>

class StandaloneShell;

// What the editor sends the page about the session and the player, built without a web view.
namespace kd::payload
{
// "kdSession": name, version, folder, hasFile, file, sr, dur, trimA, trimB.
juce::var session (const StandaloneShell& shell);
// "kdSessions": {"json": the list, newest first, as multi-line JSON text; "[]" when empty}.
juce::var sessions (const StandaloneShell& shell);
// "kdWave": {"json": the overview}.
juce::var wave (const StandaloneShell& shell);
} // namespace kd::payload
