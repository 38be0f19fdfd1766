#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace kd
{
// The playable rig at one moment: parameter id to the host's normalised value (0..1), ordered
// by id. The momentary and transport controls are left out, so pressing them is never a change.
using RigSnapshot = std::map<juce::String, float>;

// False for "power", "ready", "rpt", "thumb", "thumbhard", "tstop" and "chase".
bool isSnapshotId (const juce::String& id);

// The current values of every parameter of the processor that snapshots hold.
RigSnapshot rigSnapshotOf (const juce::AudioProcessor& processor);
} // namespace kd
