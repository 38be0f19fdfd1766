/*
 * Runs once per editor tick on the message thread. It compares file, bounce and dirty state with
 * the previous tick to report changes, and copies transport state into the meters object. It turns
 * a finished or failed bounce into a single event and counts ticks towards automatic backups.
 * lastBackup applies the same backup test once, without the tick count.
 */
#include "SessionTimer.h"

#include "RigSignature.h"
#include "StandaloneShell.h"
#include "common/Log.h"
#include "processor/ChainProcessor.h"

namespace kd
{
namespace
{
    bool versionFileExists (const StandaloneShell& shell)
    {
        // A named session counts only once its version file exists, so nothing is backed up before
        // the first save.
        return shell.sessionName.isNotEmpty() && StandaloneShell::fileFor (shell.sessionFolder, shell.sessionName).existsAsFile();
    }
} // namespace

SessionTimer::Tick SessionTimer::tick (ChainProcessor& processor, StandaloneShell& shell, juce::DynamicObject& meters,
                                       const Emit& emit, int autosaveSec, int backupKeep)
{
    Tick result;
    const bool named = shell.sessionName.isNotEmpty();
    const auto signature = named ? rigSignature (processor, &shell) : 0;

    const bool hasFile = shell.audioPath.isNotEmpty();
    result.hasFileChanged = std::exchange (lastHasFile, hasFile) != hasFile;
    const bool exporting = shell.exporting.load();
    result.exportingChanged = std::exchange (lastExporting, exporting) != exporting;

    result.dirty = isDirty (shell, signature);
    if (named)
        result.dirtyChanged = std::exchange (lastDirty, result.dirty) != result.dirty;

    meters.setProperty ("pos", shell.playRate > 0.0 ? (double) shell.playhead.load() / shell.playRate : 0.0);
    meters.setProperty ("playing", shell.playing.load());
    meters.setProperty ("loop", shell.looping.load());

    const float q = shell.exportProgress.load();
    // Values from 0 to 1 are progress. Done (2) and failed (-2) are tested against 1.5 and -1.5,
    // and idle (-1) adds nothing.
    if (q >= 0.0f && q <= 1.0f)
    {
        meters.setProperty ("exp", q);
    }
    else if (q > 1.5f)
    {
        // Setting the value back to idle before emitting means the next tick does not send the
        // event again.
        shell.exportProgress.exchange (-1.0f);
        auto* done = new juce::DynamicObject();
        done->setProperty ("path", shell.exportedPath);
        emit ("kdExportDone", juce::var (done));
    }
    else if (q < -1.5f)
    {
        shell.exportProgress.exchange (-1.0f);
        Log::get().write ("EVENT  print failed - " + shell.exportProblem);
        auto* failed = new juce::DynamicObject();
        failed->setProperty ("why", shell.exportProblem);
        emit ("kdExportFail", juce::var (failed));
    }

    // The counter only advances while the version file exists. autosaveSec * 30 ticks of about 33
    // ms is roughly autosaveSec seconds, so 60 gives 1800 ticks. It restarts even when the session
    // is clean.
    if (versionFileExists (shell) && ++autosaveTicks >= autosaveSec * 30)
    {
        autosaveTicks = 0;
        if (result.dirty)
            shell.writeBackup (processor.paramStateXml(), backupKeep);
    }
    return result;
}

void SessionTimer::lastBackup (ChainProcessor& processor, StandaloneShell& shell, int backupKeep)
{
    if (versionFileExists (shell) && isDirty (shell, rigSignature (processor, &shell)))
        shell.writeBackup (processor.paramStateXml(), backupKeep);
}
} // namespace kd
