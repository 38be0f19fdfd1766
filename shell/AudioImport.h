#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

class ChainProcessor;
class StandaloneShell;

namespace kd
{
// Shows a warning box with one "OK" button, not waited for: the editor plugs its message-box
// service in here.
using Warn = std::function<void (const juce::String& title, const juce::String& message)>;

// When a bounce is running: logs, warns ("KELDRA is printing.") and returns true.
// `what` is "start a new session", "open another session" or "import a file".
bool refusedWhilePrinting (const StandaloneShell* shell, const juce::String& what, const Warn& warn);

// What the import chooser opens with: its title, start folder and the patterns that open here.
struct ImportChooser
{
    juce::String title;
    juce::File folder; // the session's Imports when it exists, else the Music folder
    juce::String patterns;
};
ImportChooser importChooser (const StandaloneShell& shell);

struct ImportResult
{
    enum class Outcome
    {
        imported, // loaded: send kdSession, kdWave, kdSessions
        refused,  // told the user; what was loaded before stays
        printing, // a bounce runs; told the user
    };
    Outcome outcome = Outcome::refused;
    juce::File loaded;  // the file read (the copy in Imports when one was made)
    double suspendedMs = 0.0; // how long audio processing stayed suspended
};

// Probes `file`, copies it into the session's Imports (when a session is named and it is not
// there yet), decodes it, builds its overview and playback copy, and swaps them in under a short suspension of
// audio processing. The copy is at the processor's rate; in the app the audio device first moves
// to the file's rate, and the copy follows the rate the device then runs at. A refusal is logged
// and shown through `warn`; a refused file is not copied.
ImportResult importAudio (ChainProcessor& processor, StandaloneShell& shell, const juce::File& file, const Warn& warn);

// What the import makes of a file from its header, before it copies anything: the refusal it
// shows (empty when it takes the file), and the file's rate and length.
struct ImportProbe
{
    juce::String refusal;
    double rate = 0.0;
    juce::int64 length = 0;
};

// Opens `file` with a fresh set of the basic formats. Refused: what no format opens, a rate
// outside 8 to 768 kHz, a frame the readers cannot take, no samples, more than the length limit.
ImportProbe probeImport (const juce::File& file);

// Where a chosen file is loaded from: a copy in `imports` (an existing identical one, or a new
// one under the first free name up to " 999"), else the file itself.
juce::File importCopyFor (const juce::File& file, const juce::File& imports);
} // namespace kd
