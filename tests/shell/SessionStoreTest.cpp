/*
 * Tests how the standalone shell keeps sessions on disk. It checks the exact bytes of a version
 * file and how they read back, and how new sessions are named. It checks that awkward names stay
 * inside the root, how numbered backups are written and pruned, and that listing survives bad
 * files. A fixture gives each test a fresh shell and a fixed rig text. Helpers list a session's
 * backup files and a folder's whole tree for comparison.
 */
#include "ShellTestKit.h"

#include "shell/SessionNames.h"
#include "shell/SessionPayloads.h"
#include "shell/VersionFile.h"

#include <set>

using shellkit::root;

namespace
{
// The shell is a fixture member, so each test gets a new one. rig is the text saved as the rig
// element of every version file.
class SessionStore : public shellkit::ShellTest
{
protected:
    StandaloneShell shell;
    const juce::String rig = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KELDRA><PARAM id=\"park\" value=\"93.75\"/></KELDRA>";

    // Returns the names of the files directly inside a session's backup folder, sorted
    // case-sensitively so they compare with sorted expected lists.
    juce::StringArray backupsOf (const juce::String& folder)
    {
        juce::StringArray names;
        for (const auto& f : StandaloneShell::folderFor (folder).getChildFile ("Session File Backups").findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
};

// Every file and folder below `dir`, as relative paths.
std::set<juce::String> treeOf (const juce::File& dir)
{
    std::set<juce::String> paths;
    // The set makes the before and after trees compare regardless of iteration order.
    for (const auto& entry : juce::RangedDirectoryIterator (dir, true, "*", juce::File::findFilesAndDirectories))
        paths.insert (entry.getFile().getRelativePathFrom (dir));
    return paths;
}
} // namespace

TEST_F (SessionStore, VersionFileBytes)
{
    shell.newSession ("Song");
    ASSERT_TRUE (shell.saveSession (rig));
    const auto file = root().getChildFile ("Song/Song.kdsession");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    // The file starts with the XML declaration, a blank line and CRLF line ends, then the session
    // element with an empty audio path and zero trims.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KDSESSION audioFile=\"\" trimA=\"0.0\" trimB=\"0.0\">\r\n"))
        << text;
    // Once every CRLF is removed, no bare newline may remain.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // The rig is the session element's only child.
    EXPECT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "KELDRA");
    // Saving also creates the three sub-folders of the session folder.
    for (auto* sub : { "Imports", "Bounces", "Session File Backups" })
        EXPECT_TRUE (root().getChildFile ("Song").getChildFile (sub).isDirectory()) << sub;

    // Read back by the one reader.
    shell.audioPath = "/music/take one.wav";
    shell.trimA = 1.5;
    shell.trimB = 2.25;
    ASSERT_TRUE (shell.saveSession (rig));
    // The audio path, trims and rig text all come back from the one reader as they were saved.
    const auto read = kd::readVersionFile (file);
    EXPECT_TRUE (read.isSession);
    EXPECT_EQ (read.audioFile, "/music/take one.wav");
    EXPECT_EQ (read.trimA, 1.5);
    EXPECT_EQ (read.trimB, 2.25);
    EXPECT_TRUE (read.rigText.contains ("93.75"));

    // No session, no file.
    StandaloneShell unnamed;
    EXPECT_FALSE (unnamed.saveSession (rig));
}

TEST_F (SessionStore, NamingTable)
{
    root().getChildFile ("Song").createDirectory();
    root().getChildFile ("Song 2").createDirectory();
    // The name is trimmed. Song and Song 2 are taken, so the first free name is Song 3, which
    // starts unsaved with a backup floor of 0.
    shell.newSession ("  Song ");
    EXPECT_EQ (shell.sessionFolder, "Song 3");
    EXPECT_EQ (shell.sessionName, "Song 3");
    EXPECT_FALSE (shell.saved);
    EXPECT_EQ (shell.backupFloor, 0);

    // A blank name falls back to Session followed by a timestamp as long as the sample one.
    shell.newSession (" \t ");
    EXPECT_TRUE (shell.sessionName.startsWith ("Session 20")) << shell.sessionName;
    EXPECT_EQ (shell.sessionName.length(), juce::String ("Session 2026-01-01 12.00.00").length());

    for (int n = 2; n <= 999; ++n)
        root().getChildFile ("Full " + juce::String (n)).createDirectory();
    root().getChildFile ("Full").replaceWithText ("a file counts as taken too");
    shell.newSession ("Full");
    EXPECT_TRUE (shell.sessionName.matchesWildcard ("Full ??.??.??", false)) << shell.sessionName;

    // Illegal characters stay in the names; the disk carries the legal form.
    shell.newSession ("a:b?c");
    EXPECT_EQ (shell.sessionFolder, "a:b?c");
    ASSERT_TRUE (shell.saveSession (rig));
    EXPECT_TRUE (root().getChildFile ("abc/abc.kdsession").existsAsFile());
    // The payload sent out carries the name as typed, not its disk form.
    EXPECT_EQ (kd::payload::session (shell)["name"].toString(), "a:b?c");

    // displayName joins folder and version with " / " only when they differ.
    EXPECT_EQ (StandaloneShell::displayName ("Take", "Take"), "Take");
    EXPECT_EQ (StandaloneShell::displayName ("Take", "Take 2"), "Take / Take 2");
    EXPECT_TRUE (StandaloneShell::suggestedNewName().matchesWildcard ("(" "??" "-" "??" "-" "??" ") KELDRA Session", false));
}

// Names that the framework reads as paths or hidden files stay inside the root and are listed
// with keys that name their files.
TEST_F (SessionStore, NamesStayInsideTheRoot)
{
    const auto home = shellkit::home().dir();
    // Music is dropped from the home snapshot because the session root lives below it.
    auto outsideBefore = treeOf (home);
    std::erase_if (outsideBefore, [] (const juce::String& p) { return p.startsWith ("Music"); });
    // The names cover the home-directory tilde, the dot entries, a name of only illegal
    // characters, a slash and a hidden-file dot.
    const char* names[] = { "~", "~draft", "~root", ".", "..", "???", "a/b", ".hidden" };
    for (auto* name : names)
    {
        shell.newSession (name);
        ASSERT_TRUE (shell.saveSession (rig)) << name;
        // A backup is written for each name too, so backup paths are held inside the root as well.
        shell.writeBackup (rig, 5);
        const auto file = StandaloneShell::fileFor (shell.sessionFolder, shell.sessionName);
        EXPECT_TRUE (file.existsAsFile()) << name;
        EXPECT_TRUE (file.isAChildOf (root())) << name << " " << file.getFullPathName();
        // No version file may be named just the extension, so no legal name comes out empty.
        EXPECT_FALSE (file.getFileName().startsWith (".kdsession")) << name;
    }

    // Only the Music folder changed below home, and nothing outside the root inside it.
    auto outsideAfter = treeOf (home);
    std::erase_if (outsideAfter, [] (const juce::String& p) { return p.startsWith ("Music"); });
    EXPECT_EQ (outsideAfter, outsideBefore);
    // Below the root's parent, every entry is inside Sessions.
    for (const auto& p : treeOf (root().getParentDirectory()))
        EXPECT_TRUE (p.startsWith ("Sessions")) << p;

    const auto rows = shell.listSessions();
    // One row per name, so no two names fold onto the same folder.
    EXPECT_EQ (rows.size(), (int) std::size (names));
    for (const auto& row : rows)
    {
        // A row key is folder and version joined by a slash. Splitting at the first slash must
        // give back the two parts that fileFor turns into the saved file, so no legal name may
        // keep a slash.
        const auto folder = row.key.upToFirstOccurrenceOf ("/", false, false);
        const auto version = row.key.fromFirstOccurrenceOf ("/", false, false);
        EXPECT_TRUE (StandaloneShell::fileFor (folder, version).existsAsFile()) << row.key;
    }

    // A page key is split and made legal on both halves: "~/x" stays in the root.
    EXPECT_TRUE (StandaloneShell::fileFor ("~", "x").isAChildOf (root()));
    EXPECT_TRUE (StandaloneShell::folderFor ("..").isAChildOf (root()));
    EXPECT_EQ (kd::session::legalName (".hidden"), ".hidden");
    EXPECT_EQ (kd::session::legalName ("~x"), "_~x");
    // Applying legalName twice to .. still gives _.., so the _ prefix is added only once.
    EXPECT_EQ (kd::session::legalName (kd::session::legalName ("..")), "_..");
}

TEST_F (SessionStore, LongNamesDoNotCollide)
{
    // Saves a session named with 140 letters, then starts a second session with the same name.
    const auto name = juce::String::repeatedString ("n", 140);
    shell.newSession (name);
    ASSERT_TRUE (shell.saveSession (rig));
    const auto first = StandaloneShell::fileFor (shell.sessionFolder, shell.sessionName);
    const auto before = first.loadFileAsString();

    shell.newSession (name);
    // The second session gets a folder of its own, so saving it leaves the first file byte for
    // byte as it was and the root holds exactly two folders.
    EXPECT_NE (StandaloneShell::folderFor (shell.sessionFolder), first.getParentDirectory());
    shell.audioPath = "/changed.wav";
    ASSERT_TRUE (shell.saveSession (rig));
    EXPECT_EQ (first.loadFileAsString(), before);
    EXPECT_EQ (root().findChildFiles (juce::File::findDirectories, false).size(), 2);
}

TEST_F (SessionStore, Backups)
{
    struct Step
    {
        const char* version;
        int keep;
        std::vector<const char*> after; // the backup folder's files afterwards
    };
    struct Case
    {
        const char* what;
        std::vector<const char*> before; // files in the backup folder at the start
        std::vector<Step> steps;
    };
    // Backups number on from the highest three-digit number found for the version. With keep set,
    // pruning removes only backups written in this run and never files that were there before. At
    // 999 the number stops and that file is rewritten but counted once: with keep 2, 997 goes and
    // 998 and 999 stay. Names that are not three digits, or that belong to another version such as
    // Song 2, are ignored and left alone.
    const Case cases[] = {
        { "first is 001", {}, { { "Song", 10, { "Song.001.kdsession" } } } },
        { "earlier run kept, keep 2",
          { "Song.001.kdsession", "Song.002.kdsession", "Song.003.kdsession", "Song.004.kdsession", "Song.005.kdsession" },
          { { "Song", 2, { "Song.001.kdsession", "Song.002.kdsession", "Song.003.kdsession", "Song.004.kdsession", "Song.005.kdsession", "Song.006.kdsession" } },
            { "Song", 2, { "Song.001.kdsession", "Song.002.kdsession", "Song.003.kdsession", "Song.004.kdsession", "Song.005.kdsession", "Song.006.kdsession", "Song.007.kdsession" } },
            { "Song", 2, { "Song.001.kdsession", "Song.002.kdsession", "Song.003.kdsession", "Song.004.kdsession", "Song.005.kdsession", "Song.007.kdsession", "Song.008.kdsession" } } } },
        { "999 replaced and counted once", { "Song.996.kdsession" },
          { { "Song", 3, { "Song.996.kdsession", "Song.997.kdsession" } },
            { "Song", 3, { "Song.996.kdsession", "Song.997.kdsession", "Song.998.kdsession" } },
            { "Song", 3, { "Song.996.kdsession", "Song.997.kdsession", "Song.998.kdsession", "Song.999.kdsession" } },
            { "Song", 3, { "Song.996.kdsession", "Song.997.kdsession", "Song.998.kdsession", "Song.999.kdsession" } },
            { "Song", 2, { "Song.996.kdsession", "Song.998.kdsession", "Song.999.kdsession" } } } },
        { "12a and 1000 ignored", { "Song.12a.kdsession", "Song.1000.kdsession", ".007.kdsession" },
          { { "Song", 10, { ".007.kdsession", "Song.001.kdsession", "Song.1000.kdsession", "Song.12a.kdsession" } } } },
        { "versions apart", { "Song 2.004.kdsession" },
          { { "Song", 10, { "Song 2.004.kdsession", "Song.001.kdsession" } } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty root and a new shell.
        root().deleteRecursively();
        StandaloneShell s;
        s.newSession ("Song");
        const auto folder = StandaloneShell::folderFor ("Song").getChildFile ("Session File Backups");
        for (auto* name : c.before)
            write (folder.getChildFile (name), "old");
        for (const auto& step : c.steps)
        {
            // sessionName is set directly to choose the version whose backups are numbered.
            s.sessionName = step.version;
            s.writeBackup (rig, step.keep);
            juce::StringArray expected;
            for (auto* name : step.after)
                expected.add (name);
            expected.sort (false);
            EXPECT_EQ (backupsOf ("Song"), expected);
        }
        // The earlier run's files were never touched.
        for (auto* name : c.before)
        {
            // Files from before that still exist must hold their original text.
            if (folder.getChildFile (name).existsAsFile() && ! juce::String (name).contains ("999"))
            {
                EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), "old") << name;
            }
        }
    }
}

TEST_F (SessionStore, FailedBackupPrunesNothing)
{
    shell.newSession ("Song");
    const auto folder = StandaloneShell::folderFor ("Song").getChildFile ("Session File Backups");
    shell.writeBackup (rig, 1);
    // With keep 1, the second backup prunes 001.
    shell.writeBackup (rig, 1);
    EXPECT_EQ (backupsOf ("Song"), juce::StringArray ({ "Song.002.kdsession" }));
    // A folder in the way of the next file: the write fails, and 002 stays.
    folder.getChildFile ("Song.003.kdsession").createDirectory();
    folder.getChildFile ("Song.003.kdsession/x").replaceWithText ("x");
    shell.writeBackup (rig, 1);
    EXPECT_TRUE (folder.getChildFile ("Song.002.kdsession").existsAsFile());
    // No session, no backup.
    StandaloneShell unnamed;
    unnamed.writeBackup (rig, 1);
}

TEST_F (SessionStore, List)
{
    // A missing root and an empty root both list as an empty JSON array.
    EXPECT_EQ (kd::payload::sessions (shell)["json"].toString(), "[]");
    root().createDirectory();
    EXPECT_EQ (kd::payload::sessions (shell)["json"].toString(), "[]");

    // juce::Time counts months from 0, so these are all on January 10.
    const auto at = [] (int minutes) { return juce::Time (2026, 0, 10, 12, minutes); };
    const auto put = [&] (const char* path, const juce::String& audio, int minutes)
    {
        const auto file = root().getChildFile (path);
        write (file, "<KDSESSION audioFile=\"" + audio + "\"/>");
        file.setLastModificationTime (at (minutes));
    };
    put ("Take/Take.kdsession", "/a/b/first.wav", 1);
    put ("Take/Take 2.kdsession", "", 5);
    put (".hidden/.hidden.kdsession", "/x/hid.flac", 3);
    // Files inside the backup folder and flat files in the root are not listed, but a hidden-named
    // folder is.
    put ("Take/Session File Backups/Take.001.kdsession", "", 9);
    put ("flat.kdsession", "", 9);

    const auto rows = shell.listSessions();
    ASSERT_EQ (rows.size(), 3);
    // Rows run newest first, at 5, 3 and 1 minutes. A row's file is the audio file's name without
    // its folder, or empty when none is set.
    EXPECT_EQ (rows[0].name, "Take / Take 2");
    EXPECT_EQ (rows[0].key, "Take/Take 2");
    EXPECT_EQ (rows[0].file, "");
    EXPECT_EQ (rows[1].name, ".hidden");
    EXPECT_EQ (rows[1].file, "hid.flac");
    EXPECT_EQ (rows[2].name, "Take");
    EXPECT_EQ (rows[2].key, "Take/Take");
    EXPECT_EQ (rows[2].file, "first.wav");

    const auto json = juce::JSON::parse (kd::payload::sessions (shell)["json"].toString());
    ASSERT_TRUE (json.isArray());
    const auto& first = json[0];
    // name is each JSON object's first property, and the date is the modification time to the
    // minute.
    EXPECT_EQ (first.getDynamicObject()->getProperties().getName (0).toString(), "name");
    EXPECT_EQ (first["date"].toString(), at (5).formatted ("%Y-%m-%d %H:%M"));
    EXPECT_EQ (first["key"].toString(), "Take/Take 2");
}

// A version file that could take the app down, or is too big or not finite, does not stop
// the list: it is listed with no file, and its neighbours are whole.
TEST_F (SessionStore, BadVersionFilesLeaveTheListWhole)
{
    // 200000 nested elements inside the session element.
    const auto deep = juce::String::repeatedString ("<a>", 200000) + juce::String::repeatedString ("</a>", 200000);
    write (root().getChildFile ("Deep/Deep.kdsession"), "<KDSESSION audioFile=\"/x/deep.wav\">" + deep + "</KDSESSION>");
    // A rig attribute of 2 << 20, that is 2,097,152 characters.
    write (root().getChildFile ("Big/Big.kdsession"),
           "<KDSESSION audioFile=\"/x/big.wav\"><KELDRA b=\"" + juce::String::repeatedString ("x", 2 << 20) + "\"/></KDSESSION>");
    write (root().getChildFile ("Inf/Inf.kdsession"), "<KDSESSION audioFile=\"/x/inf.wav\" trimA=\"nan\" trimB=\"inf\"/>");
    write (root().getChildFile ("Good/Good.kdsession"), "<KDSESSION audioFile=\"/x/good.wav\"/>");

    std::map<juce::String, juce::String> files;
    for (const auto& row : shell.listSessions())
        files[row.name] = row.file;
    // Deep and Big are listed with no file. Inf keeps its file, since only its trims are bad.
    EXPECT_EQ (files, (std::map<juce::String, juce::String> { { "Big", "" }, { "Deep", "" }, { "Good", "good.wav" }, { "Inf", "inf.wav" } }));

    EXPECT_FALSE (kd::readVersionFile (root().getChildFile ("Deep/Deep.kdsession")).parsed);
    const auto inf = kd::readVersionFile (root().getChildFile ("Inf/Inf.kdsession"));
    // The nan and inf trims read back as 0.
    EXPECT_EQ (inf.trimA, 0.0);
    EXPECT_EQ (inf.trimB, 0.0);
}

TEST_F (SessionStore, SessionFileIn)
{
    const auto folder = root().getChildFile ("Take");
    write (folder.getChildFile ("Other.kdsession"), "x");
    // A folder's only version file is found whatever its name.
    EXPECT_EQ (StandaloneShell::sessionFileIn (folder), folder.getChildFile ("Other.kdsession"));
    write (folder.getChildFile ("Third.kdsession"), "x");
    // With two version files and neither named after the folder, none is chosen.
    EXPECT_EQ (StandaloneShell::sessionFileIn (folder), juce::File());
    write (folder.getChildFile ("Take.kdsession"), "x");
    // Once one is named after the folder, that one is chosen.
    EXPECT_EQ (StandaloneShell::sessionFileIn (folder), folder.getChildFile ("Take.kdsession"));
}
