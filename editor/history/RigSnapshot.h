#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

class ChainProcessor;

namespace kd
{
// The playable rig at one moment: parameter id to the host's normalised value (0..1), ordered
// by id. The momentary and transport controls are left out, so pressing them is never a change.
using RigSnapshot = std::map<juce::String, float>;

// False for "power", "ready", "rpt", "thumb", "thumbhard", "tstop" and "chase".
bool isSnapshotId (const juce::String& id);

// The values of every parameter that snapshots hold, of the rig as it stands or, while a rig
// is being told to the host, of the newest such rig: one rig, whole.
RigSnapshot rigSnapshotOf (const ChainProcessor& processor);
} // namespace kd
