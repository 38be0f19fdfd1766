/*
 * Drives the standalone app's editor through a Rig, feeding page events in with rig.page and
 * reading back what the editor sent through rig.sent, names and last. The rig's services record
 * file-chooser requests and message boxes, and they return the file or answer a test sets.
 * LoadedApp prepares the processor at 48 kHz and imports a WAV through the page, so each test
 * starts with a named session and audio. The tests then check that import, trim, transport,
 * export, panels, revert and closing reach StandaloneShell, and that the plug-in rig ignores all
 * of these events.
 */
#include "EditorRig.h"
#include "MessagePump.h"
#include "shell/AudioFiles.h"
#include "shell/RigSignature.h"
#include "shell/StandaloneShell.h"

using namespace editorrig;

namespace
{
// The app's editor with half a second of tones imported through the page's IMPORT.
struct LoadedApp
{
    LoadedApp()
    {
        // Both calls fix 48000 samples per second. Trims and seeks given in seconds below convert
        // at that rate: 0.1 s becomes 4800 samples.
        rig.processor->setRateAndBufferSizeDetails (48000.0, 512);
        rig.processor->prepareToPlay (48000.0, 512);
        // The next file chooser returns this WAV, which is 24000 frames at 48000 Hz.
        rig.services->chosen = audiofiles::wav (rig.home.dir().getChildFile ("take.wav"), audiofiles::tones (2, 24000, 48000.0), 48000.0);
        // The page must report ready before IMPORT. Clearing sent in between leaves only the
        // import's replies for the first test to inspect.
        rig.page ("kdReady");
        rig.sent.clear();
        rig.page ("kdImport");
    }

    // StandaloneShell::of is dereferenced without a check, so this helper only works with the app
    // deliverable below.
    StandaloneShell& shell() { return *StandaloneShell::of (*rig.processor); }

    // This member is built before the constructor body runs, so the body can already use the rig.
    Rig rig { Deliverable::app };
};
} // namespace

TEST (ShellWiring, ImportNamesASessionAsksForAFileThenTellsThePageTheSessionAndItsWave)
{
    LoadedApp app;
    EXPECT_EQ (app.shell().sessionName, StandaloneShell::suggestedNewName());
    // Importing raises exactly one open-file request; the export test later expects the save
    // request at index 1.
    ASSERT_EQ (app.rig.services->requests.size(), 1u);
    EXPECT_EQ (app.rig.services->requests[0].title, "Import audio");
    EXPECT_FALSE (app.rig.services->requests[0].saving);

    const auto names = app.rig.names();
    ASSERT_GE (names.size(), 3);
    // The import's last three messages must come in this order: the session, then its wave, then
    // the session list.
    EXPECT_EQ (juce::StringArray (names.begin() + names.size() - 3, 3), juce::StringArray ({ "kdSession", "kdWave", "kdSessions" }));
    EXPECT_TRUE (static_cast<bool> (app.rig.last ("kdSession")["hasFile"]));
    const auto imports = StandaloneShell::folderFor (app.shell().sessionFolder).getChildFile ("Imports");
    // audioPath points into the session's Imports folder, not at the chosen file in the rig's home
    // folder.
    EXPECT_EQ (app.shell().audioPath, imports.getChildFile ("take.wav").getFullPathName());
}

TEST (ShellWiring, TransportEventsReachThePlayerAndItsStateComesBackInTheMeters)
{
    LoadedApp app;
    auto& shell = app.shell();
    app.rig.page ("kdTrim", object ({ { "a", 0.1 }, { "b", 0.4 } }));
    // Trim a and b are in seconds: 0.1 × 48000 = 4800 and 0.4 × 48000 = 19200.
    EXPECT_EQ (shell.trimStart.load(), 4800);
    EXPECT_EQ (shell.trimEnd.load(), 19200);

    app.rig.page ("kdPlay", object ({ { "on", true } }));
    EXPECT_TRUE (shell.playing.load());
    // Play starts at the trim's start.
    EXPECT_EQ (shell.playhead.load(), 4800);
    app.rig.page ("kdSeek", object ({ { "sec", 10.0 } }));
    // A 10-second seek is clamped to the trim's end, sample 19200.
    EXPECT_EQ (shell.playhead.load(), 19200);
    app.rig.page ("kdLoop", object ({ { "on", true } }));
    EXPECT_TRUE (shell.looping.load());

    app.rig.editor->tick();
    auto meters = app.rig.last ("kdMeters");
    // pos is in seconds: 19200 / 48000 = 0.4.
    EXPECT_DOUBLE_EQ ((double) meters["pos"], 0.4);
    EXPECT_TRUE (static_cast<bool> (meters["playing"]));
    EXPECT_TRUE (static_cast<bool> (meters["loop"]));

    app.rig.page ("kdStop");
    EXPECT_FALSE (shell.playing.load());
    // Stop rewinds to the trim's start rather than leaving the playhead where it was.
    EXPECT_EQ (shell.playhead.load(), 4800);
    app.rig.page ("kdPlay", object ({ { "on", true } }));
    app.rig.page ("kdPlay", object ({}));
    EXPECT_FALSE (shell.playing.load()) << "a missing on pauses";
}

// The page moves its own playhead on a tap or a wind, clamped to the whole file, and the shell
// clamps it into the trim window: REW from the trim's start leaves the player where the page last
// heard it while the page shows 0:00. After any transport or trim event the next push goes out,
// equal or not.
TEST (ShellWiring, AfterATransportEventThePageHearsWhereThePlayerIs)
{
    // Each of these events leaves the playhead at the trim's start, 0.1 s. REW is clamped up to
    // that point.
    const std::pair<const char*, juce::var> events[] = {
        { "kdSeek", object ({ { "sec", 0.0 } }) }, // REW below the trim's start
        { "kdSeek", object ({ { "sec", 0.1 } }) },
        { "kdTrim", object ({ { "a", 0.1 }, { "b", 0.4 } }) },
        { "kdStop", object ({}) },
        { "kdPlay", object ({ { "on", false } }) },
        { "kdLoop", object ({ { "on", false } }) },
    };
    for (const auto& [event, payload] : events)
    {
        SCOPED_TRACE (juce::String (event) + " " + juce::JSON::toString (payload, true));
        // Each event gets a fresh app, so no event inherits another's push history.
        LoadedApp app;
        app.rig.page ("kdTrim", object ({ { "a", 0.1 }, { "b", 0.4 } }));
        app.rig.editor->tick();
        ASSERT_DOUBLE_EQ ((double) app.rig.last ("kdMeters")["pos"], 0.1);
        app.rig.sent.clear();

        app.rig.page (event, payload);
        app.rig.editor->tick();
        // The pos equals the last push, yet exactly one kdMeters still goes out after the event.
        ASSERT_EQ (app.rig.names().joinIntoString (" "), "kdMeters");
        EXPECT_DOUBLE_EQ ((double) app.rig.last ("kdMeters")["pos"], 0.1);
        app.rig.editor->tick();
        // A second tick with nothing changed adds no message.
        EXPECT_EQ (app.rig.names().size(), 1) << "then equal pushes stay back again";
    }
}

TEST (ShellWiring, ABounceStartsFromTheChosenFileAndItsEndReachesThePageOnce)
{
    LoadedApp app;
    const auto target = app.rig.home.dir().getChildFile ("print.wav");
    app.rig.services->chosen = target;
    // The chooser now returns target, so the export writes there.
    app.rig.page ("kdExport", object ({ { "aiff", false }, { "bits", 16 } }));
    ASSERT_EQ (app.rig.services->requests.size(), 2u);
    EXPECT_TRUE (app.rig.services->requests[1].saving);
    // The editor's timer may tick while the loop runs: it reports the end as the test's ticks would.
    ASSERT_TRUE (pumpUntil ([&] { return ! app.shell().exporting.load(); }, 60000));
    app.rig.editor->tick();
    app.rig.editor->tick();
    EXPECT_EQ (app.rig.names().joinIntoString (" ").indexOf ("kdExportDone"), app.rig.names().joinIntoString (" ").lastIndexOf ("kdExportDone"));
    ASSERT_TRUE (app.rig.names().contains ("kdExportDone"));
    EXPECT_EQ (app.rig.last ("kdExportDone")["path"].toString(), target.getFullPathName());
    EXPECT_FALSE (app.rig.names().contains ("kdExportFail"));
    EXPECT_TRUE (target.existsAsFile());
}

TEST (ShellWiring, ACancelledBounceChooserAnswersTheReadyPage)
{
    LoadedApp app;
    // An empty File stands for a cancelled chooser.
    app.rig.services->chosen = juce::File();
    app.rig.sent.clear();
    app.rig.page ("kdExport", object ({}));
    // A cancelled export sends only the cancel event and never starts exporting.
    EXPECT_EQ (app.rig.names(), juce::StringArray ({ "kdExportCancel" }));
    EXPECT_FALSE (app.shell().exporting.load());
}

TEST (ShellWiring, TheDeferredSessionPanelsCarryTheShellsNames)
{
    Rig rig (Deliverable::app);
    StandaloneShell::of (*rig.processor)->sessionName = "Take 3";
    // Both panels are requested before the page is ready, and they go out once kdReady arrives.
    rig.editor->requestPanel (kd::PagePanel::newSession);
    rig.editor->requestPanel (kd::PagePanel::saveAs);
    rig.page ("kdReady");
    // The new-session panel offers the suggested name, while Save As offers the current session's
    // name.
    EXPECT_EQ (rig.last ("kdNewSession")["name"].toString(), StandaloneShell::suggestedNewName());
    EXPECT_EQ (rig.last ("kdSaveAsOpen")["name"].toString(), "Take 3");
}

TEST (ShellWiring, ClosingTheEditorBacksUpADirtySavedSession)
{
    Rig rig (Deliverable::app);
    auto& shell = *StandaloneShell::of (*rig.processor);
    shell.newSession ("Take");
    ASSERT_TRUE (shell.saveSession (rig.processor->paramStateXml()));
    shell.saved = true; // as the save flow leaves it
    // Recording the signature of the rig as saved makes the session clean until a parameter moves.
    shell.savedSignature = kd::rigSignature (*rig.processor, &shell);
    const auto backups = StandaloneShell::folderFor (shell.sessionFolder).getChildFile ("Session File Backups");

    // Destroying the editor stands in for closing it.
    rig.editor.reset();
    EXPECT_EQ (backups.findChildFiles (juce::File::findFiles, false, "*.kdsession").size(), 0) << "a clean session needs none";

    rig.open();
    auto* drive = rig.processor->apvts.getParameter ("drive");
    // Moving drive to the other half guarantees its value changes, so the rig's signature no
    // longer matches the saved one.
    drive->setValueNotifyingHost (drive->getValue() > 0.5f ? 0.1f : 0.9f);
    rig.editor.reset();
    EXPECT_EQ (backups.findChildFiles (juce::File::findFiles, false, "*.kdsession").size(), 1);
}

TEST (ShellWiring, ThePlugInHasNoPlayerToDrive)
{
    // This rig has no StandaloneShell. Each app event, even with on set to true, must send nothing
    // and open no chooser, and meters carry no pos.
    Rig rig;
    rig.page ("kdReady");
    rig.sent.clear();
    for (const auto* e : { "kdImport", "kdPlay", "kdStop", "kdLoop", "kdSeek", "kdTrim", "kdExport" })
        rig.page (e, object ({ { "on", true } }));
    EXPECT_TRUE (rig.sent.empty());
    EXPECT_TRUE (rig.services->requests.empty());
    rig.editor->tick();
    EXPECT_FALSE (rig.last ("kdMeters").hasProperty ("pos"));
}

// The File menu's Revert reaches the session flows: their box, and on Revert the saved rig again.
TEST (ShellWiring, RevertFromTheMenuAsksThenOpensTheSavedSession)
{
    LoadedApp app;
    // Only the app's editor provides a command manager.
    auto* commands = app.rig.editor->commandManagerIfAny();
    ASSERT_NE (commands, nullptr);
    auto* drive = app.rig.processor->apvts.getParameter ("drive");
    const float saved = drive->getValue();
    // Moving drive away from its saved value gives Revert something to undo.
    drive->setValueNotifyingHost (saved > 0.5f ? 0.1f : 0.9f);
    app.rig.services->boxes.clear();
    app.rig.services->answers.clear();

    ASSERT_TRUE (commands->invokeDirectly (kd::commands::revert, false));
    ASSERT_EQ (app.rig.services->boxes.size(), 1u);
    EXPECT_EQ (app.rig.services->boxes[0].title, "Revert to Saved");
    EXPECT_EQ (app.rig.services->boxes[0].buttons, juce::StringArray ({ "Revert", "Cancel" }));
    app.rig.sent.clear();
    // Calling the recorded answer with 0 presses the first button, Revert. The saved drive value
    // returns and the page hears the session again.
    app.rig.services->answers[0] (0);
    EXPECT_EQ (drive->getValue(), saved);
    EXPECT_TRUE (app.rig.names().contains ("kdSession"));
}
