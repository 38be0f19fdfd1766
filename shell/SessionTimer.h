#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class ChainProcessor;
class StandaloneShell;

namespace kd
{
// The app's share of the editor's 33 ms tick: the session's dirty state, the player's and the
// bounce's readouts and the automatic backups. Message thread; the editor owns one.
class SessionTimer
{
public:
    using Emit = std::function<void (const juce::String& name, const juce::var& payload)>;

    struct Tick
    {
        bool dirty = false;            // the session's dirty test this tick
        bool dirtyChanged = false;     // the window's edited mark must follow `dirty`
        bool hasFileChanged = false;   // menu state that depends on a loaded file
        bool exportingChanged = false; // menu state that depends on a running bounce
    };

    // Adds "pos", "playing", "loop" and, while a bounce runs, "exp" to the kdMeters object;
    // sends kdExportDone or kdExportFail once through `emit` when a bounce has ended; writes a
    // backup every autosaveSec while the version file exists and the session is dirty.
    Tick tick (ChainProcessor& processor, StandaloneShell& shell, juce::DynamicObject& meters, const Emit& emit,
               int autosaveSec, int backupKeep);

    // The editor's destruction: one last backup when the version file exists and the session
    // is dirty.
    static void lastBackup (ChainProcessor& processor, StandaloneShell& shell, int backupKeep);

private:
    int autosaveTicks = 0;
    bool lastDirty = false, lastHasFile = false, lastExporting = false;
};
} // namespace kd
