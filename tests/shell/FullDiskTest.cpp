#include "AudioFiles.h"
#include "ShellTestKit.h"

#include "common/CheckedWrite.h"
#include "common/SettingsFileSave.h"
#include "common/UserFolders.h"
#include "editor/commands/KeyMapEvents.h"
#include "editor/presets/PresetEvents.h"
#include "editor/window/EditorSettings.h"
#include "editor/window/ManualFile.h"
#include "shell/AudioImport.h"
#include "shell/Bounce.h"

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using shellkit::root;

// A full disk without root: a child process whose file size limit (RLIMIT_FSIZE) is n bytes,
// with SIGXFSZ ignored, fails every write past n with EFBIG as a full disk fails it with ENOSPC.
namespace
{
// Every file below a folder, by relative path, with its content.
using Snapshot = std::map<juce::String, juce::MemoryBlock>;

Snapshot snapshot (const juce::File& folder)
{
    Snapshot files;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        files[f.getRelativePathFrom (folder)] = data;
    }
    return files;
}

enum class Ran
{
    reportedSuccess,
    reportedFailure,
    crashed
};

// Runs `writer` in a child process limited to `limit` bytes per file (none when negative).
Ran inChild (const std::function<bool()>& writer, juce::int64 limit)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::alarm (60); // a child that hangs fails the case instead of the run
        std::signal (SIGXFSZ, SIG_IGN);
        if (limit >= 0)
        {
            const rlimit r { (rlim_t) limit, (rlim_t) limit };
            ::setrlimit (RLIMIT_FSIZE, &r);
        }
        ::_exit (writer() ? 0 : 1);
    }
    int status = 0;
    ::waitpid (pid, &status, 0);
    if (! WIFEXITED (status) || WEXITSTATUS (status) > 1)
        return Ran::crashed;
    return WEXITSTATUS (status) == 0 ? Ran::reportedSuccess : Ran::reportedFailure;
}

juce::String bigText (int bytes)
{
    juce::String s;
    juce::Random random (5);
    while (s.length() < bytes)
        s << juce::String::toHexString (random.nextInt64());
    return s;
}

class FullDisk : public shellkit::ShellTest
{
protected:
    struct Writer
    {
        const char* name;
        juce::File folder;                 // everything the writer may touch lies below it
        std::function<void()> setUp;       // the state before the write: the old files
        std::function<bool()> write;       // in the child: whether the write reported success
    };

    // The writer's table row: it succeeds unlimited; with the disk full at its first block, in
    // its middle and at its final flush it reports the failure and leaves the folder as it was.
    void check (const Writer& w)
    {
        SCOPED_TRACE (w.name);
        w.setUp();
        const auto before = snapshot (w.folder);
        ASSERT_EQ (inChild (w.write, -1), Ran::reportedSuccess);
        const auto after = snapshot (w.folder);
        juce::int64 size = 0;
        for (const auto& [path, data] : after)
            if (auto it = before.find (path); it == before.end() || it->second != data)
                size = std::max (size, (juce::int64) data.getSize());
        ASSERT_GT (size, 1);

        for (const auto limit : { juce::int64 (0), size / 2, size - 1 })
        {
            SCOPED_TRACE ("disk full after " + juce::String (limit) + " of " + juce::String (size) + " bytes");
            w.setUp();
            EXPECT_EQ (inChild (w.write, limit), Ran::reportedFailure);
            EXPECT_TRUE (snapshot (w.folder) == before);
        }
    }

    static void reset (const juce::File& folder)
    {
        folder.deleteRecursively();
        folder.createDirectory();
    }

    std::unique_ptr<ChainProcessor> app = shellkit::appProcessor();
    StandaloneShell& shell() { return *StandaloneShell::of (*app); }
};
} // namespace

TEST_F (FullDisk, SessionFiles)
{
    const auto folder = StandaloneShell::folderFor ("Song");
    const auto rig = app->paramStateXml();
    const auto setUp = [&]
    {
        folder.deleteRecursively();
        shell().newSession ("Song");
        ASSERT_TRUE (shell().saveSession (rig));
        shell().writeBackup (rig, 10);
    };
    check ({ "version file", folder, setUp, [&]
             {
                 auto* park = app->apvts.getParameter ("park");
                 park->setValueNotifyingHost (park->convertTo0to1 (50.0f));
                 return shell().saveSession (app->paramStateXml());
             } });

    const auto backups = folder.getChildFile ("Session File Backups");
    check ({ "backup", folder, setUp, [&]
             {
                 shell().writeBackup (rig, 10);
                 return backups.getNumberOfChildFiles (juce::File::findFiles) == 2;
             } });
}

TEST_F (FullDisk, PresetsKeyMapsAndManual)
{
    const auto presets = ChainProcessor::presetDirRef();
    check ({ "preset", presets, [&]
             {
                 reset (presets);
                 ASSERT_TRUE (presets.getChildFile ("Mine.kdpreset").replaceWithText ("<KELDRA/>"));
             },
             [&]
             {
                 bool failed = false;
                 kd::PresetEvents events (*app, { [&] (const juce::String& n, const juce::var&) { failed = failed || n == "kdPresetSaveFailed"; }, [] {}, [] {} }, {});
                 auto* o = new juce::DynamicObject();
                 o->setProperty ("name", "Mine");
                 events.onSavePreset (kd::PagePayload (juce::var (o)));
                 return ! failed;
             } });

    const auto desktop = shellkit::home().dir().getChildFile ("Desktop");
    const auto map = desktop.getChildFile ("KELDRA keys.kdkeys");
    check ({ "key map", desktop, [&]
             {
                 reset (desktop);
                 ASSERT_TRUE (map.replaceWithText ("{}"));
             },
             [&] { return kd::KeyMapEvents::writeMapFile (map, "{\"play\":\"" + bigText (6000) + "\"}"); } });

    const auto cache = shellkit::home().dir().getChildFile ("cache");
    const auto manual = kd::manual::fileBelow (cache);
    const auto page = bigText (20000);
    check ({ "manual", cache, [&]
             {
                 reset (cache);
                 ASSERT_TRUE (manual.getParentDirectory().createDirectory());
                 ASSERT_TRUE (manual.replaceWithText ("the old manual"));
             },
             [&] { return kd::manual::open (cache, page.toRawUTF8(), page.getNumBytesAsUTF8(), {}).what == kd::manual::Opened::What::written; } });
}

TEST_F (FullDisk, SettingsFiles)
{
    const auto editorFolder = kd::EditorSettings::file().getParentDirectory();
    check ({ "editor settings", editorFolder, [&]
             {
                 reset (editorFolder);
                 ASSERT_TRUE (kd::EditorSettings::write ("kdWindowPct", 120));
             },
             [&] { return kd::EditorSettings::write ("kdKeymap", bigText (7000)); } });

    const auto appFolder = shellkit::home().dir().getChildFile ("app");
    const auto appFile = appFolder.getChildFile ("KELDRA.settings");
    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    check ({ "app settings", appFolder, [&]
             {
                 reset (appFolder);
                 ASSERT_TRUE (appFile.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"kdBackupKeep\" val=\"12\"/></PROPERTIES>"));
             },
             [&]
             {
                 juce::PropertiesFile settings (appFile, options);
                 settings.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"default\"/>");
                 settings.setValue ("filterState", bigText (7000));
                 return kd::saveSettingsFile (settings, "app settings").ok;
             } });
}

// A failed copy into Imports leaves nothing there, and the file loads from where it is.
TEST_F (FullDisk, ImportAndFlatFileCopies)
{
    // Audio the import loads, as the flat-file move copies nothing else.
    const auto source = audiofiles::wav (shellkit::home().dir().getChildFile ("take.wav"), audiofiles::tones (2, 10000, 48000.0), 48000.0, 16);
    const auto imports = StandaloneShell::folderFor ("Song").getChildFile ("Imports");
    check ({ "imported copy", imports, [&] { reset (imports); }, [&] { return kd::importCopyFor (source, imports) != source; } });

    const auto flat = [&]
    {
        root().deleteRecursively();
        root().createDirectory();
        ASSERT_TRUE (root().getChildFile ("Old.kdsession").replaceWithText ("<KDSESSION audioFile=\"" + source.getFullPathName() + "\"/>"));
        // The move happens before the copy and is not what is checked here.
        root().getChildFile ("Old/Imports").createDirectory();
    };
    check ({ "flat-file copy", root().getChildFile ("Old/Imports"), flat, [&]
             {
                 root().getChildFile ("Old").deleteRecursively();
                 StandaloneShell moved;
                 moved.finishFlatCopies();
                 return root().getChildFile ("Old/Imports/take.wav").existsAsFile();
             } });
}

// A bounce that cannot be written whole ends as failed with the reason, keeping the earlier one.
TEST_F (FullDisk, Bounce)
{
    auto& s = shell();
    s.newSession ("Print");
    s.fileAudio.setSize (2, 4000);
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4000; ++i)
            s.fileAudio.setSample (ch, i, random.nextFloat() - 0.5f);
    s.fileRate = 8000.0;
    s.audioPath = "/x/noise.wav";
    auto* tc = app->apvts.getParameter ("tcsrc");
    tc->setValueNotifyingHost (tc->convertTo0to1 (2.0f)); // no pre-roll

    const auto bounces = StandaloneShell::folderFor ("Print").getChildFile ("Bounces");
    const auto target = bounces.getChildFile ("Print.wav");
    check ({ "bounce", bounces, [&]
             {
                 reset (bounces);
                 ASSERT_TRUE (target.replaceWithText ("the old bounce"));
             },
             [&]
             {
                 if (! kd::startBounce (*app, s, target, false, 24))
                     return false;
                 s.exportThread.join();
                 const bool done = juce::exactlyEqual (s.exportProgress.load(), 2.0f);
                 if (! done && s.exportProblem != "disk full")
                     ::_exit (3); // a failure for another reason
                 return done;
             } });
}

TEST_F (FullDisk, FailureReasons)
{
    EXPECT_EQ ((kd::WriteOutcome { false, ENOSPC }.reason()), "disk full");
    EXPECT_EQ ((kd::WriteOutcome { false, EFBIG }.reason()), "disk full");
    EXPECT_EQ ((kd::WriteOutcome { false, EACCES }.reason()), "folder not writable");
    EXPECT_EQ ((kd::WriteOutcome { false, 0 }.reason()), "write failed"); // a stream above the writer refused
    EXPECT_EQ ((kd::WriteOutcome { true, 0 }.reason()), "");
}

// What a save killed part-way leaves is never listed or picked, and goes at the next start; a
// temporary file that changed within the last minute may be another process's save and stays.
TEST_F (FullDisk, LeftoversOfAKilledSaveGoAtTheNextStart)
{
    const auto folder = StandaloneShell::folderFor ("Song");
    const auto settings = kd::EditorSettings::file().getParentDirectory();
    const juce::File old[] = { folder.getChildFile (".Song.kdsession.1f2e.kdwrite"),
                               folder.getChildFile ("Session File Backups/.Song.001.kdsession.77.kdwrite"),
                               folder.getChildFile ("Imports/.take.wav.5.kdwrite"),
                               settings.getChildFile (".KELDRA.settings.9a.kdwrite"),
                               ChainProcessor::presetDirRef().getChildFile (".Mine.kdpreset.3.kdwrite") };
    const auto fresh = folder.getChildFile (".Song.kdsession.2b.kdwrite");
    for (const auto& f : old)
    {
        write (f, "<KDSESSION/>");
        ASSERT_TRUE (f.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5)));
    }
    write (fresh, "<KDSESSION/>");
    const auto mine = folder.getChildFile ("notes.kdwrite");
    write (mine, "the user's own file");

    EXPECT_EQ (StandaloneShell::sessionFileIn (folder), juce::File());
    EXPECT_TRUE (shell().listSessions().isEmpty());

    StandaloneShell next;
    for (const auto& f : old)
        EXPECT_FALSE (f.exists()) << f.getFullPathName();
    EXPECT_TRUE (fresh.existsAsFile());
    EXPECT_TRUE (mine.existsAsFile());
}

// The checked save lays a settings file out as the framework does: a value that is XML is kept
// as an element, and the file reads back with every value.
TEST_F (FullDisk, SettingsKeepTheirLayout)
{
    const auto file = shellkit::home().dir().getChildFile ("layout/KELDRA.settings");
    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    const juce::String setup = "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"default\"/>";
    {
        juce::PropertiesFile settings (file, options);
        settings.setValue ("audioSetup", setup);
        settings.setValue ("kdKeymap", "{\"a\": \"<b>\"}");
        ASSERT_TRUE (kd::saveSettingsFile (settings, "app settings").ok);
        EXPECT_FALSE (settings.needsToBeSaved());
    }
    const auto doc = juce::parseXML (file);
    ASSERT_NE (doc, nullptr);
    EXPECT_TRUE (doc->hasTagName ("PROPERTIES"));
    EXPECT_NE (doc->getChildByAttribute ("name", "audioSetup")->getChildByName ("DEVICESETUP"), nullptr);
    juce::PropertiesFile read (file, options);
    EXPECT_EQ (read.getValue ("audioSetup"), setup);
    EXPECT_EQ (read.getValue ("kdKeymap"), "{\"a\": \"<b>\"}");
}

// A session folder the user moved to another disk and linked back keeps working: saves,
// backups and imported copies land through the link, which stays a link.
TEST_F (FullDisk, ALinkedSessionFolderKeepsWorking)
{
    const auto elsewhere = shellkit::home().dir().getChildFile ("other disk/Song");
    ASSERT_TRUE (elsewhere.getChildFile ("Imports").createDirectory());
    root().createDirectory();
    const auto link = StandaloneShell::folderFor ("Song");
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));

    auto& s = shell();
    s.sessionFolder = s.sessionName = "Song";
    ASSERT_TRUE (s.saveSession (app->paramStateXml()));
    s.writeBackup (app->paramStateXml(), 10);
    const auto source = shellkit::home().dir().getChildFile ("take.wav");
    ASSERT_TRUE (source.replaceWithText ("RIFF"));
    EXPECT_EQ (kd::importCopyFor (source, link.getChildFile ("Imports")), link.getChildFile ("Imports/take.wav"));

    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (elsewhere.getChildFile ("Song.kdsession").existsAsFile());
    EXPECT_TRUE (elsewhere.getChildFile ("Session File Backups/Song.001.kdsession").existsAsFile());
    EXPECT_EQ (elsewhere.getChildFile ("Imports/take.wav").loadFileAsString(), "RIFF");
    EXPECT_EQ (s.listSessions().size(), 1);
}
