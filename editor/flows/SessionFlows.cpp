/*
 * Carries out the standalone app's session flows on the shell that StandaloneShell::of finds for
 * the processor. That shell is null in the plug-in, and then each flow returns early. Flows that
 * may discard changes go through askAboutUnsaved. When the rig signature differs from the saved
 * one, it asks Save, Don't Save or Cancel, and runs the held action only after a choice that keeps
 * or discards the work. A save that needs a name parks the action in pendingSaveAsAction until
 * onSaveAsName writes the file. markSaved records the signature used for the dirty check. The
 * alive token lets late message-box answers be ignored.
 */
#include "SessionFlows.h"

#include "common/Log.h"
#include "editor/bridge/RigPayloads.h"
#include "processor/ChainProcessor.h"
#include "shell/AudioImport.h"
#include "shell/RigSignature.h"
#include "shell/ScopedSuspend.h"
#include "shell/SessionNames.h"
#include "shell/SessionPayloads.h"
#include "shell/StandaloneShell.h"
#include "shell/VersionFile.h"

namespace kd
{
namespace
{
    juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

    bool versionFileExists (const StandaloneShell& shell)
    {
        // A session counts as written only when it has a name and a regular file exists at its
        // version-file path.
        return shell.sessionName.isNotEmpty() && isRegularFile (StandaloneShell::fileFor (shell.sessionFolder, shell.sessionName));
    }

    // The audio a version file names: the copy of that name in the session's Imports, else the
    // path itself; only a regular file, and only a full path.
    juce::File audioToLoad (const juce::String& path, const juce::String& folder)
    {
        if (path.isEmpty())
            return {};
        const auto name = path.fromLastOccurrenceOf ("/", false, false);
        // The name is empty when the path ends with "/". In that case only the full path itself
        // can be used.
        if (name.isNotEmpty())
        {
            // The copy in Imports wins over the original path. For example, "/home/x/take.wav"
            // loads Imports/take.wav when that file exists, and loads the original only otherwise.
            const auto copy = StandaloneShell::folderFor (folder).getChildFile ("Imports").getChildFile (session::legalName (name));
            if (isRegularFile (copy))
                return copy;
        }
        if (path.startsWithChar ('/') && isRegularFile (juce::File (path)))
            return juce::File (path);
        return {};
    }
} // namespace

SessionFlows::SessionFlows (ChainProcessor& p, Hooks h) : processor (p), hooks (std::move (h)) {}

void SessionFlows::warn (const juce::String& title, const juce::String& message)
{
    hooks.showMessageBox ({ juce::MessageBoxIconType::WarningIcon, title, message, { "OK" } }, {});
}

bool SessionFlows::refusedWhilePrinting (const juce::String& what)
{
    // The call is qualified with kd:: so that it reaches the free function and not this member,
    // which has the same name. The shell may be null here.
    return kd::refusedWhilePrinting (StandaloneShell::of (processor), what, [this] (const juce::String& t, const juce::String& m) { warn (t, m); });
}

void SessionFlows::reportSaveFailed (const juce::String& name)
{
    Log::get().write ("EVENT  save refused - could not write " + quoted (name));
    warn ("KELDRA", quoted (name) + " could not be written.\n\nNothing has been closed. Try Save As under another name.");
}

void SessionFlows::sendSessionState()
{
    const auto& shell = *StandaloneShell::of (processor);
    hooks.emit ("kdInit", initPayload (processor));
    // presetBaseCopy is taken as a copy, and its values and name are read from that copy.
    const auto base = processor.presetBaseCopy();
    hooks.emit ("kdBase", basePayload (base.values, base.name));
    hooks.emit ("kdSession", payload::session (shell));
    hooks.emit ("kdWave", payload::wave (shell));
    hooks.emit ("kdSessions", payload::sessions (shell));
}

void SessionFlows::markSaved()
{
    auto& shell = *StandaloneShell::of (processor);
    // The signature is taken after the rig and shell are in their final state. askAboutUnsaved
    // later compares against it to decide whether the session is dirty.
    shell.savedSignature = rigSignature (processor, &shell);
    shell.saved = true;
}

void SessionFlows::askNewSession()
{
    if (StandaloneShell::of (processor) != nullptr)
        askAboutUnsaved ([this] { hooks.requestPanel (PagePanel::newSession); });
}

void SessionFlows::askOpenSession()
{
    if (StandaloneShell::of (processor) != nullptr)
        askAboutUnsaved ([this] { hooks.requestPanel (PagePanel::sessions); });
}

void SessionFlows::onSessionLoad (const juce::String& key)
{
    if (StandaloneShell::of (processor) != nullptr)
        askAboutUnsaved ([this, key] { doSessionLoad (key); });
}

void SessionFlows::saveCommand()
{
    auto* shell = StandaloneShell::of (processor);
    if (shell == nullptr || shell->sessionName.isEmpty())
        return;
    // When the version file is missing, Save becomes Save As with no follow-up action. A write
    // that fails is reported, and the session stays unsaved.
    if (! versionFileExists (*shell))
        askForNameThen ({});
    else if (! doSave())
        reportSaveFailed (shell->sessionName);
}

bool SessionFlows::canRevert() const
{
    const auto* shell = StandaloneShell::of (processor);
    return shell != nullptr && versionFileExists (*shell);
}

void SessionFlows::doRevert()
{
    if (! canRevert())
        return;
    const auto& shell = *StandaloneShell::of (processor);
    // The key is built from the legal names, the same form that doSessionLoad splits back into
    // folder and version.
    const auto key = session::legalName (shell.sessionFolder) + "/" + session::legalName (shell.sessionName);
    hooks.showMessageBox ({ juce::MessageBoxIconType::QuestionIcon, "Revert to Saved",
                            "Go back to the last saved state of " + quoted (StandaloneShell::displayName (shell.sessionFolder, shell.sessionName))
                                + "?\n\nEverything since that save is lost.",
                            { "Revert", "Cancel" } },
                          [this, key, living = std::weak_ptr<bool> (alive)] (int answer)
                          {
                              // Button 0 is "Revert". canRevert was checked when the box opened,
                              // not when it is answered.
                              if (living.lock() != nullptr && answer == 0)
                                  doSessionLoad (key);
                          });
}

void SessionFlows::askAboutUnsaved (Action action)
{
    // While a prompt is already open, the new action is dropped, not queued.
    if (unsavedPromptOpen)
        return;
    auto* shell = StandaloneShell::of (processor);
    // When there is no shell or nothing has changed, the action runs at once and no prompt is
    // shown.
    if (shell == nullptr || ! isDirty (*shell, rigSignature (processor, shell)))
    {
        if (action)
            action();
        return;
    }

    const bool written = versionFileExists (*shell);
    unsavedPromptOpen = true;
    hooks.showMessageBox ({ juce::MessageBoxIconType::WarningIcon, "KELDRA",
                            "Save changes to " + quoted (StandaloneShell::displayName (shell->sessionFolder, shell->sessionName)) + " before closing it?",
                            { "Save", "Don't Save", "Cancel" } },
                          [this, written, action = std::move (action), living = std::weak_ptr<bool> (alive)] (int answer)
                          {
                              if (living.lock() == nullptr)
                                  return;
                              unsavedPromptOpen = false;
                              // The answer is clamped to 0 to 2. Buttons are 0 for Save, 1 for
                              // Don't Save and 2 for Cancel, so an answer of 5 is taken as Cancel.
                              // Cancel only clears the open flag and drops the action.
                              answer = juce::jlimit (0, 2, answer);
                              if (answer == 1)
                              {
                                  if (action)
                                      action();
                              }
                              else if (answer == 0)
                              {
                                  // A session never written has no file to save into: name it first.
                                  if (! written)
                                      askForNameThen (action);
                                  else if (doSave())
                                  {
                                      if (action)
                                          action();
                                  }
                                  else
                                  {
                                      // A failed save drops the action, so nothing that follows
                                      // runs and the current session stays open.
                                      reportSaveFailed (StandaloneShell::of (processor)->sessionName);
                                  }
                              }
                          });
}

void SessionFlows::askForNameThen (Action action)
{
    auto* shell = StandaloneShell::of (processor);
    // An unnamed session has nothing to save into, so the action simply runs.
    if (shell == nullptr || shell->sessionName.isEmpty())
    {
        if (action)
            action();
        return;
    }
    // A new request replaces any action already held. The held action runs only from a successful
    // onSaveAsName.
    pendingSaveAsAction = std::move (action);
    hooks.requestPanel (PagePanel::saveAs);
}

bool SessionFlows::readyForImport()
{
    auto* shell = StandaloneShell::of (processor);
    if (shell == nullptr || refusedWhilePrinting ("import a file"))
        return false;
    // Creating the new session also saves it and sends the session state before the import goes
    // on.
    if (shell->sessionName.isEmpty())
        doNewSession (StandaloneShell::suggestedNewName());
    return true;
}

void SessionFlows::doNewSession (const juce::String& name)
{
    auto* shell = StandaloneShell::of (processor);
    if (shell == nullptr || name.trim().isEmpty() || refusedWhilePrinting ("start a new session"))
        return;

    // Parameters are reset first, so the rig captured next and written into the new session is the
    // default one.
    processor.resetParamsToDefault();
    const auto rig = processor.paramStateXml();
    {
        const ScopedSuspend suspended (processor);
        shell->newSession (name);
    }
    if (shell->saveSession (rig))
        markSaved();
    else
        reportSaveFailed (shell->sessionName); // named and unsaved: the prompt will ask for a name
    sendSessionState();
}

bool SessionFlows::doSave()
{
    auto* shell = StandaloneShell::of (processor);
    if (shell == nullptr || shell->sessionName.isEmpty() || ! shell->saveSession (processor.paramStateXml()))
        return false;
    markSaved();
    // Only the sessions list is refreshed. The rig and the session details have not changed.
    hooks.emit ("kdSessions", payload::sessions (*shell));
    return true;
}

void SessionFlows::onSaveAsName (const juce::String& name)
{
    // The held action is taken out before anything else, so every failure below drops it and none
    // can run it later.
    const auto action = std::exchange (pendingSaveAsAction, nullptr);
    auto* shell = StandaloneShell::of (processor);
    const auto wanted = name.trim();
    if (shell == nullptr || wanted.isEmpty())
    {
        reportSaveFailed (name);
        return;
    }

    const auto rig = processor.paramStateXml();
    bool written = false;
    if (shell->sessionName.isNotEmpty())
    {
        // The same name on disk saves in place; another adds a version file to the folder. The
        // session takes the new name only once its file is written.
        const auto previous = shell->sessionName;
        // Comparing legal names decides whether to save in place or to add a new version file.
        // firstFreeName is given a test for names whose file already exists in the folder.
        const bool renamed = session::legalName (wanted) != session::legalName (previous);
        const auto& folder = shell->sessionFolder;
        shell->sessionName = renamed ? session::firstFreeName (wanted, [&folder] (const juce::String& n)
                                                               { return StandaloneShell::fileFor (folder, n).existsAsFile(); })
                                     : previous;
        written = shell->saveSession (rig);
        // When the write fails, the old name is restored, so a failed Save As never leaves the
        // session pointing at a name with no file.
        if (! written)
            shell->sessionName = previous;
        else if (renamed)
            shell->backupFloor = 0;
    }
    else
    {
        {
            const ScopedSuspend suspended (processor);
            shell->newSession (wanted);
        }
        written = shell->saveSession (rig);
    }

    if (! written)
    {
        reportSaveFailed (name);
        return;
    }
    markSaved();
    hooks.emit ("kdSession", payload::session (*shell));
    hooks.emit ("kdSessions", payload::sessions (*shell));
    if (action)
        action();
}

void SessionFlows::refuseOpen (const juce::String& key)
{
    auto& shell = *StandaloneShell::of (processor);
    Log::get().write ("EVENT  session refused - could not open " + quoted (key));
    // The session list is sent again before the warning, so the page reflects what is on disk.
    hooks.emit ("kdSessions", payload::sessions (shell));
    warn ("Open Session", quoted (key.fromLastOccurrenceOf ("/", false, false))
                              + " could not be opened.\n\nIt may have been renamed or moved. Nothing here has changed.");
}

void SessionFlows::doSessionLoad (const juce::String& key)
{
    auto* shell = StandaloneShell::of (processor);
    if (shell == nullptr || refusedWhilePrinting ("open another session"))
        return;

    // Every part of the key goes through the name helper, so no key reaches outside the root.
    const auto folder = key.upToFirstOccurrenceOf ("/", false, false);
    const auto inFolder = StandaloneShell::sessionFileIn (StandaloneShell::folderFor (folder));
    // "folder/version" names that version's file, and "folder" alone names the folder's session
    // file. A named version that is not a regular file falls back to the folder's session file.
    auto file = key.containsChar ('/') ? StandaloneShell::fileFor (folder, key.fromFirstOccurrenceOf ("/", false, false)) : inFolder;
    if (! isRegularFile (file))
        file = inFolder;

    const auto read = readVersionFile (file);
    // A file that does not parse, or that is not a session, is refused before any shell or rig
    // state changes.
    if (! read.parsed || ! read.isSession)
    {
        refuseOpen (key);
        return;
    }

    shell->sessionFolder = folder;
    shell->sessionName = file.getFileName().dropLastCharacters (10); // less ".kdsession"
    shell->backupFloor = 0;
    // Pending audio and trims are set before the rig is applied. The audio path below is then
    // taken out of the pending field, leaving it empty.
    shell->pendingAudioPath = audioToLoad (read.audioFile, folder).getFullPathName();
    shell->pendingTrimA = read.trimA;
    shell->pendingTrimB = read.trimB;
    if (read.rigText.isNotEmpty())
        processor.applyParamStateXml (read.rigText);

    // Audio that does not load leaves the session without audio, never with the last session's,
    // and its reference is written back unchanged until other audio is loaded.
    const auto audio = std::exchange (shell->pendingAudioPath, {});
    // Only an import whose outcome is "imported" counts as loaded. An empty path counts as not
    // loaded.
    const bool loaded = audio.isNotEmpty()
                        && importAudio (processor, *shell, juce::File (audio), [this] (const juce::String& t, const juce::String& m) { warn (t, m); })
                                   .outcome == ImportResult::Outcome::imported;
    if (! loaded)
    {
        {
            const ScopedSuspend suspended (processor);
            shell->clearFile();
        }
        // keptAudio keeps the file's own reference and trims, not the resolved path, so they are
        // written back as read.
        shell->keptAudio = { read.audioFile, read.trimA, read.trimB };
    }

    const double a = std::exchange (shell->pendingTrimA, 0.0);
    const double b = std::exchange (shell->pendingTrimB, 0.0);
    // The trims are taken and reset to 0 whether or not they are used. They apply only when b > a
    // and audio is loaded. For example, trimA 1.5 with trimB 0 is ignored.
    if (b > a && shell->audioPath.isNotEmpty())
        shell->setTrim (a, b);

    // The session is marked saved, and the history reset, only after the rig, audio and trims are
    // final. The loaded state then counts as clean and as the first undo point.
    markSaved();
    hooks.historyReset();
    sendSessionState();
}
} // namespace kd
