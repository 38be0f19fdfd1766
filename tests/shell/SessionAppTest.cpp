/*
 * Tests the standalone shell that only the app processor carries. It covers its defaults, the rig
 * signature that tells a saved state from a changed one, and the move of old flat session files
 * into folders of their own. It also covers the session timer's autosaves, last backup and meter
 * readouts. Most tests write session files by hand below the test kit's root, then check the
 * files, listings and emitted events the shell produces.
 */
#include "AudioFiles.h"
#include "ShellTestKit.h"

#include "common/Log.h"
#include "shell/CreateProcessor.h"
#include "shell/RigSignature.h"
#include "shell/SessionTimer.h"
#include "shell/VersionFile.h"

#include <sys/stat.h>

using shellkit::root;

namespace
{
using SessionApp = shellkit::ShellTest;

// Takes the parameter's real value and converts it to the 0 to 1 range that setValueNotifyingHost
// expects, so the change reaches the rig signature and the timer as a normal edit.
void setParam (ChainProcessor& p, const char* id, float real)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (real));
}
} // namespace

// A plain plugin processor has no shell. The app's shell starts with no export running (-1), a 48
// kHz file rate and at least one known audio format.
TEST_F (SessionApp, ShellOnlyInTheApp)
{
    const auto plugin = kd::createProcessor();
    EXPECT_EQ (StandaloneShell::of (*plugin), nullptr);
    auto app = shellkit::appProcessor();
    const auto* shell = StandaloneShell::of (*app);
    ASSERT_NE (shell, nullptr);
    EXPECT_EQ (shell->exportProgress.load(), -1.0f);
    EXPECT_EQ (shell->fileRate, 48000.0);
    EXPECT_EQ (shell->formatManager.getNumKnownFormats() > 0, true);
}

// The signature is the same on repeated calls and changes when no shell is given. Moving park away
// changes it, and moving park back to 93.75 restores the base, so it follows current values rather
// than any history of edits.
TEST_F (SessionApp, Signature)
{
    auto app = shellkit::appProcessor();
    auto& shell = *StandaloneShell::of (*app);
    const auto base = kd::rigSignature (*app, &shell);
    EXPECT_EQ (kd::rigSignature (*app, &shell), base);
    EXPECT_NE (kd::rigSignature (*app, nullptr), base);

    setParam (*app, "park", 50.0f);
    const auto moved = kd::rigSignature (*app, &shell);
    EXPECT_NE (moved, base);
    setParam (*app, "park", 93.75f);
    EXPECT_EQ (kd::rigSignature (*app, &shell), base);

    shell.audioPath = "/x.wav";
    const auto withAudio = kd::rigSignature (*app, &shell);
    EXPECT_NE (withAudio, base);

    // A file of 2 s at 48 kHz: a trim end of 0 is the file's end.
    shell.fileAudio.setSize (2, 96000);
    const auto whole = kd::rigSignature (*app, &shell);
    // 96000 frames at the 48 kHz file rate is 2.0 s, so a trim end of 2.0 names the same end as 0
    // and leaves the signature alone. An end of 1.5, or a start of 0.25, changes it.
    shell.trimB = 2.0;
    EXPECT_EQ (kd::rigSignature (*app, &shell), whole);
    shell.trimB = 1.5;
    EXPECT_NE (kd::rigSignature (*app, &shell), whole);
    shell.trimB = 2.0;
    shell.trimA = 0.25;
    EXPECT_NE (kd::rigSignature (*app, &shell), whole);
}

// Old flat files move into folders of their own when the shell is built; their audio is copied
// only when it is a regular file.
TEST_F (SessionApp, FlatFilesMove)
{
    const auto audio = audiofiles::wav (shellkit::home().dir().getChildFile ("old take.wav"), audiofiles::tones (2, 1000, 48000.0), 48000.0);
    write (root().getChildFile ("Old.kdsession"), "<KDSESSION audioFile=\"" + audio.getFullPathName() + "\"/>");
    write (root().getChildFile ("Kept.kdsession"), "<KDSESSION/>");
    root().getChildFile ("Kept").createDirectory();
    write (juce::File (root().getFullPathName() + "/~home.kdsession"), "<KDSESSION/>");

    StandaloneShell shell;
    // Building the shell moved the flat files; finishFlatCopies is called so the audio copy into
    // Imports is complete before it is checked.
    shell.finishFlatCopies();
    EXPECT_TRUE (root().getChildFile ("Old/Old.kdsession").existsAsFile());
    EXPECT_TRUE (root().getChildFile ("Old/Imports/old take.wav").hasIdenticalContentTo (audio));
    // The copy leaves the original audio in place.
    EXPECT_TRUE (audio.existsAsFile());
    // A flat file whose name already has a folder stays flat. Neither it nor the empty Kept folder
    // appears in the list.
    EXPECT_TRUE (root().getChildFile ("Kept.kdsession").existsAsFile());
    EXPECT_TRUE (root().getChildFile ("_~home/_~home.kdsession").existsAsFile());
    juce::StringArray names;
    for (const auto& row : shell.listSessions())
        names.add (row.name);
    // A case-sensitive sort gives a fixed order for the comparison.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Old", "_~home" }));
    audio.deleteFile();
}

TEST_F (SessionApp, FlatFilesNamingFifoOrDeviceCopyNothing)
{
    const auto fifo = shellkit::home().dir().getChildFile ("pipe.wav");
    // mkfifo makes a named pipe at the audio path, and opening a pipe for reading waits for a
    // writer.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    write (root().getChildFile ("Pipe.kdsession"), "<KDSESSION audioFile=\"" + fifo.getFullPathName() + "\"/>");
    write (root().getChildFile ("Zero.kdsession"), "<KDSESSION audioFile=\"/dev/zero\"/>");

    StandaloneShell shell; // would block on the FIFO or copy without end
    EXPECT_TRUE (root().getChildFile ("Pipe/Pipe.kdsession").existsAsFile());
    EXPECT_TRUE (root().getChildFile ("Zero/Zero.kdsession").existsAsFile());
    // Both sessions still move, but no Imports folder is made for audio that is not a regular
    // file.
    EXPECT_FALSE (root().getChildFile ("Pipe/Imports").exists());
    EXPECT_FALSE (root().getChildFile ("Zero/Imports").exists());
    fifo.deleteFile();
}

// A moved flat session's audio is copied into its Imports only when the import would load it and
// the disk keeps room to spare after the copy. Anything else stays where it is, still named by
// the version file, so the session opens it there.
TEST_F (SessionApp, FlatFilesCopyOnlyWhatTheImportTakes)
{
    const auto outside = shellkit::home().dir().getChildFile ("old audio");
    outside.createDirectory();
    // tone writes a real 1000-frame 48 kHz WAV. crafted writes a WAV with the given rate, bit
    // depth and frame count.
    const auto tone = [&] (const char* name) { return audiofiles::wav (outside.getChildFile (name), audiofiles::tones (2, 1000, 48000.0), 48000.0); };
    const auto crafted = [&] (const char* name, juce::uint32 rate, int bits, juce::int64 frames)
    { return audiofiles::craftedWav (outside.getChildFile (name), rate, 1, bits, frames); };
    const auto notes = outside.getChildFile ("notes.wav");
    // A file holding only the four letters RIFF, too short to be a WAV.
    ASSERT_TRUE (notes.replaceWithText ("RIFF"));
    struct Case
    {
        const char* session;
        juce::File audio;
        bool copied;
    };
    // Only Take is copied. The others are a text file, a WAV with a rate of 1, one with no frames,
    // one with 2^26 + 1 frames, and Tight, which the import would take but whose copy would leave
    // too little free space.
    const Case cases[] = {
        { "Take", tone ("take.wav"), true },
        { "Notes", notes, false },
        { "Slow", crafted ("slow.wav", 1, 16, 100), false },
        { "Empty", crafted ("empty.wav", 48000, 16, 0), false },
        { "Long", crafted ("long.wav", 8000, 8, (1 << 26) + 1), false },
        { "Tight", tone ("tight.wav"), false }, // fits, with less than room to spare
    };

    // The shell is built before the flat files exist, so construction moves nothing and
    // bytesFreeOn can be set before the move.
    StandaloneShell shell; // nothing to move yet
    for (const auto& c : cases)
        write (root().getChildFile (juce::String (c.session) + ".kdsession"), "<KDSESSION audioFile=\"" + c.audio.getFullPathName() + "\"/>");
    // The Tight folder reports exactly its file's size plus 1 MiB free, and every other folder
    // reports the real volume. Tight is expected uncopied, so that margin is below the room the
    // copy must leave.
    shell.bytesFreeOn = [&] (const juce::File& folder)
    { return folder.getFileName() == "Tight" ? outside.getChildFile ("tight.wav").getSize() + (1 << 20) : folder.getBytesFreeOnVolume(); };
    shell.moveFlatSessions();
    shell.finishFlatCopies();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.session);
        const auto folder = root().getChildFile (c.session);
        // Every moved version file still names the original path, whether or not its audio was
        // copied.
        EXPECT_EQ (kd::readVersionFile (folder.getChildFile (juce::String (c.session) + ".kdsession")).audioFile, c.audio.getFullPathName());
        const auto copy = folder.getChildFile ("Imports").getChildFile (c.audio.getFileName());
        EXPECT_EQ (copy.existsAsFile(), c.copied);
        if (c.copied)
            EXPECT_TRUE (copy.hasIdenticalContentTo (c.audio));
        else
            EXPECT_EQ (folder.getChildFile ("Imports").getNumberOfChildFiles (juce::File::findFiles), 0);
        // The source file survives in every case.
        EXPECT_TRUE (c.audio.existsAsFile());
    }
    outside.deleteRecursively();
}

TEST_F (SessionApp, AutosaveAndLastBackup)
{
    auto app = shellkit::appProcessor();
    auto& shell = *StandaloneShell::of (*app);
    kd::SessionTimer timer;
    int emitted = 0;
    const kd::SessionTimer::Emit emit = [&] (const juce::String&, const juce::var&) { ++emitted; };
    const auto backups = [&] { return StandaloneShell::folderFor ("Song").getChildFile ("Session File Backups").getNumberOfChildFiles (juce::File::findFiles); };
    // Runs n ticks, with fresh meters for each, and returns only the last result.
    const auto ticks = [&] (int n)
    {
        kd::SessionTimer::Tick last;
        for (int i = 0; i < n; ++i)
        {
            juce::DynamicObject meters;
            last = timer.tick (*app, shell, meters, emit, 1, 10);
        }
        return last;
    };

    // No version file: the clock does not run.
    shell.newSession ("Song");
    EXPECT_TRUE (ticks (100).dirty);
    EXPECT_EQ (backups(), 0);

    ASSERT_TRUE (shell.saveSession (app->paramStateXml()));
    // saved and savedSignature are set by hand so the current rig counts as clean.
    shell.saved = true;
    shell.savedSignature = kd::rigSignature (*app, &shell);
    // The first tick after marking the session saved reports the change from dirty to clean.
    const auto clean = ticks (1);
    EXPECT_FALSE (clean.dirty);
    EXPECT_TRUE (clean.dirtyChanged);
    ticks (59);
    EXPECT_EQ (backups(), 0); // clean at the interval: the clock restarts without a write

    // Moving park makes the rig differ from savedSignature, so the next tick turns dirty.
    setParam (*app, "park", 40.0f);
    const auto dirty = ticks (1);
    EXPECT_TRUE (dirty.dirty);
    EXPECT_TRUE (dirty.dirtyChanged);
    ticks (28);
    EXPECT_EQ (backups(), 0);
    // Counting the tick that turned dirty, this is the 30th dirty tick.
    ticks (1);
    EXPECT_EQ (backups(), 1); // one per 30 ticks at a 1 s interval
    ticks (30);
    EXPECT_EQ (backups(), 2);

    // lastBackup writes one file while the rig differs from the saved signature. Once
    // savedSignature matches again, it writes nothing.
    kd::SessionTimer::lastBackup (*app, shell, 10);
    EXPECT_EQ (backups(), 3);
    shell.savedSignature = kd::rigSignature (*app, &shell);
    kd::SessionTimer::lastBackup (*app, shell, 10);
    EXPECT_EQ (backups(), 3);
    // Neither autosaves nor last backups emit events.
    EXPECT_EQ (emitted, 0);
}

TEST_F (SessionApp, PlayerAndBounceReadouts)
{
    StandaloneShell shell;
    auto app = shellkit::appProcessor();
    kd::SessionTimer timer;
    juce::StringArray sent;
    // Each event is recorded by name together with its path or why field, so a finished export
    // shows its path and a failed one its reason.
    const kd::SessionTimer::Emit emit = [&] (const juce::String& name, const juce::var& payload)
    { sent.add (name + " " + payload["path"].toString() + payload["why"].toString()); };

    // A playhead of 24000 at a play rate of 48000 gives a position of 0.5.
    shell.playRate = 48000.0;
    shell.playhead = 24000;
    shell.looping = true;
    juce::DynamicObject meters;
    timer.tick (*app, shell, meters, emit, 60, 10);
    EXPECT_EQ ((double) meters.getProperty ("pos"), 0.5);
    EXPECT_FALSE ((bool) meters.getProperty ("playing"));
    EXPECT_TRUE ((bool) meters.getProperty ("loop"));
    EXPECT_FALSE (meters.hasProperty ("exp"));

    shell.exportProgress = 0.25f;
    timer.tick (*app, shell, meters, emit, 60, 10);
    EXPECT_EQ ((double) meters.getProperty ("exp"), 0.25);

    shell.exportedPath = "/b/out.wav";
    // A progress of 2.0 marks the export done. Two ticks send one done event between them, and exp
    // is no longer reported.
    shell.exportProgress = 2.0f;
    juce::DynamicObject after;
    timer.tick (*app, shell, after, emit, 60, 10);
    timer.tick (*app, shell, after, emit, 60, 10);
    EXPECT_FALSE (after.hasProperty ("exp"));
    // A progress of -2.0 with a problem sends the fail event, resets the progress to -1 and logs
    // the failure.
    shell.exportProgress = -2.0f;
    shell.exportProblem = "disk full";
    timer.tick (*app, shell, after, emit, 60, 10);
    EXPECT_EQ (sent, juce::StringArray ({ "kdExportDone /b/out.wav", "kdExportFail disk full" }));
    EXPECT_EQ (shell.exportProgress.load(), -1.0f);
    EXPECT_TRUE (kd::Log::file().loadFileAsString().contains ("EVENT  print failed - disk full"));
}
