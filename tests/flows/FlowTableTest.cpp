/*
 * Drives every session flow from a clean and from a dirty "Song" and answers each box the flow
 * shows. Each table row is then checked against what the page heard, which version files were
 * replaced or added, which session is open, whether the held action ran, dirtiness and the EVENT
 * log lines. Each row starts from an emptied disk and log, and versionFiles snapshots inodes
 * before the flow so that both new and replaced files are caught. The other tests check the boxes'
 * words, that revert asks on every request, and that flows built without a shell return at once.
 */
#include "FlowsRig.h"

#include <map>

using flowsrig::root;

namespace
{
// Each value maps to one call in the switch below; its integer is what the trace prints.
enum class Flow { newSession, openSession, load, close, save, saveAs, revert, name };

// One row is one flow run from one starting state and one answer, with everything expected
// afterwards.
struct Row
{
    Flow flow;
    bool dirty;
    // The prompt's buttons are 0 Save, 1 Don't Save, 2 Cancel; revert's are 0 Revert, 1 Cancel.
    int answer;              // the button pressed in the box, -1 when no box shows
    const char* box;         // the box's title, "" for none
    const char* sends;       // what the page heard, in order, comma-separated
    const char* written;     // version files written, comma-separated
    const char* session;     // the session open afterwards
    bool ran;                // the held action ran (close only)
    bool dirtyAfter;
    const char* log = "";    // the EVENT lines, one per "|"
    // With the folder gone, Save cannot write, so the row expects a refusal line and a second,
    // warning box.
    bool breakBeforeAnswer = false; // the session's folder becomes a file while the box shows
};

// The sends heard when a version opens, in order, with the history reset recorded first.
const char* const opened = "historyReset,kdInit,kdBase,kdSession,kdWave,kdSessions";

// Every version file under the root and its identity, to tell which were written.
std::map<juce::String, ino_t> versionFiles()
{
    // Keyed by path relative to the root, for example "Song/Song.kdsession", so the keys match the
    // rows' written column.
    std::map<juce::String, ino_t> files;
    // Autosave backups sit in "Session File Backups" folders and are left out, so only version
    // files count as written.
    for (const auto& entry : juce::RangedDirectoryIterator (root(), true, "*.kdsession", juce::File::findFiles))
        if (! entry.getFile().getParentDirectory().getFileName().startsWith ("Session File Backups"))
        {
            // If stat fails, s stays zeroed and the inode recorded is 0.
            struct stat s {};
            ::stat (entry.getFile().getFullPathName().toRawUTF8(), &s);
            files[entry.getFile().getRelativePathFrom (root())] = s.st_ino;
        }
    return files;
}

class FlowTable : public flowsrig::Flows
{
};
} // namespace

// Each flow from a clean and from a dirty session, with each answer its box offers.
TEST_F (FlowTable, EveryFlowCleanAndDirtyWithEachAnswer)
{
    // Example row: load from dirty with answer 0 first saves Song, which sends kdSessions and
    // writes Song.kdsession, then opens Other and hears the full open sequence.
    const Row rows[] = {
        { Flow::newSession, false, -1, "", "kdNewSession", "", "Song", false, false },
        { Flow::newSession, true, 0, "KELDRA", "kdSessions,kdNewSession", "Song/Song.kdsession", "Song", false, false },
        { Flow::newSession, true, 1, "KELDRA", "kdNewSession", "", "Song", false, true },
        { Flow::newSession, true, 2, "KELDRA", "", "", "Song", false, true },
        { Flow::openSession, false, -1, "", "kdSessionsOpen", "", "Song", false, false },
        { Flow::openSession, true, 0, "KELDRA", "kdSessions,kdSessionsOpen", "Song/Song.kdsession", "Song", false, false },
        { Flow::openSession, true, 1, "KELDRA", "kdSessionsOpen", "", "Song", false, true },
        { Flow::openSession, true, 2, "KELDRA", "", "", "Song", false, true },
        { Flow::load, false, -1, "", opened, "", "Other", false, false },
        { Flow::load, true, 0, "KELDRA", "kdSessions,historyReset,kdInit,kdBase,kdSession,kdWave,kdSessions", "Song/Song.kdsession", "Other", false, false },
        { Flow::load, true, 1, "KELDRA", opened, "", "Other", false, false },
        { Flow::load, true, 2, "KELDRA", "", "", "Song", false, true },
        { Flow::load, true, 0, "KELDRA", "", "", "Song", false, true, "EVENT  save refused - could not write \"Song\"", true },
        { Flow::close, false, -1, "", "", "", "Song", true, false },
        { Flow::close, true, 0, "KELDRA", "kdSessions", "Song/Song.kdsession", "Song", true, false },
        { Flow::close, true, 1, "KELDRA", "", "", "Song", true, true },
        { Flow::close, true, 2, "KELDRA", "", "", "Song", false, true },
        { Flow::close, true, 0, "KELDRA", "", "", "Song", false, true, "EVENT  save refused - could not write \"Song\"", true },
        { Flow::save, false, -1, "", "kdSessions", "Song/Song.kdsession", "Song", false, false },
        { Flow::save, true, -1, "", "kdSessions", "Song/Song.kdsession", "Song", false, false },
        { Flow::saveAs, false, -1, "", "kdSaveAsOpen", "", "Song", false, false },
        { Flow::saveAs, true, -1, "", "kdSaveAsOpen", "", "Song", false, true },
        { Flow::revert, false, 0, "Revert to Saved", opened, "", "Song", false, false },
        { Flow::revert, false, 1, "Revert to Saved", "", "", "Song", false, false },
        { Flow::revert, true, 0, "Revert to Saved", opened, "", "Song", false, false },
        { Flow::revert, true, 1, "Revert to Saved", "", "", "Song", false, true },
        { Flow::name, false, -1, "", "kdInit,kdBase,kdSession,kdWave,kdSessions", "Fresh/Fresh.kdsession", "Fresh", false, false },
        { Flow::name, true, -1, "", "kdInit,kdBase,kdSession,kdWave,kdSessions", "Fresh/Fresh.kdsession", "Fresh", false, false },
    };

    for (const auto& row : rows)
    {
        // Labels failures, for example "2 dirty answer 0 broken" for a load row whose folder
        // breaks.
        SCOPED_TRACE (juce::String ((int) row.flow) + (row.dirty ? " dirty" : " clean") + " answer " + juce::String (row.answer)
                      + (row.breakBeforeAnswer ? " broken" : ""));
        // Deletes the root's parent, so every row starts with no sessions on disk.
        root().getParentDirectory().deleteRecursively();
        // A fresh log means eventLines holds only this row's lines.
        kd::Log::file().deleteFile();
        // Cleared so the box count below counts only this row's boxes.
        services.boxes.clear();
        services.answers.clear();

        // Other holds its own drive setting; Song is open, saved, and dirty when the row says.
        saved ("Other");
        // Other keeps drive 1.5, so a row that ends in Other can be told from Song by the rig.
        set ("drive", 1.5f);
        ASSERT_TRUE (flows.doSave());
        saved ("Song");
        // Song's drive as saved, which a revert must restore and a clean row must keep.
        const float savedDrive = real ("drive");
        if (row.dirty)
            set ("drive", 0.25f);
        // Drops the setup's sends, so row.sends compares only what the flow caused.
        takeSent();
        const auto before = versionFiles();

        // Set only by the close flow's held action.
        bool ran = false;
        switch (row.flow)
        {
            case Flow::newSession: flows.askNewSession(); break;
            case Flow::openSession: flows.askOpenSession(); break;
            case Flow::load: flows.onSessionLoad ("Other/Other"); break;
            case Flow::close: flows.askAboutUnsaved ([&ran] { ran = true; }); break;
            case Flow::save: flows.saveCommand(); break;
            case Flow::saveAs: flows.doSaveAs(); break;
            case Flow::revert: flows.doRevert(); break;
            case Flow::name: flows.onNewSessionName ("Fresh"); break;
        }

        // An ASSERT, so lastBox is never read from an empty list.
        ASSERT_EQ (services.boxes.size(), row.answer >= 0 ? 1u : 0u);
        if (row.answer >= 0)
        {
            EXPECT_EQ (lastBox().title, row.box);
            if (row.breakBeforeAnswer)
            {
                // Replaces Song's folder with a plain file while the box waits, so the Save that
                // the answer triggers cannot write.
                StandaloneShell::folderFor ("Song").deleteRecursively();
                StandaloneShell::folderFor ("Song").replaceWithText ("not a folder");
            }
            answer (row.answer);
        }

        EXPECT_EQ (takeSent().joinIntoString (","), row.sends);
        juce::StringArray written;
        // A path counts as written when it is new or its inode changed; a file rewritten in place
        // under the same inode is not listed.
        for (const auto& [path, id] : versionFiles())
            if (before.count (path) == 0 || before.at (path) != id)
                written.add (path);
        EXPECT_EQ (written.joinIntoString (","), row.written);
        EXPECT_EQ (shell().sessionName, row.session);
        EXPECT_EQ (ran, row.ran);
        EXPECT_EQ (dirty(), row.dirtyAfter);
        EXPECT_EQ (eventLines().joinIntoString ("|"), row.log);
        // Whatever the answer, no prompt may be left open for the next row.
        EXPECT_FALSE (flows.promptOpen());

        // What the rig holds: the opened version's, the saved one after a revert, the defaults
        // of a new session, else the rig as it was.
        if (juce::String (row.session) == "Other")
        {
            // A row that ends in Other must carry Other's saved drive.
            EXPECT_FLOAT_EQ (real ("drive"), 1.5f);
        }
        else if (row.flow == Flow::revert && row.answer == 0)
        {
            EXPECT_FLOAT_EQ (real ("drive"), savedDrive);
        }
        else if (row.flow != Flow::name)
        {
            // Every other row leaves the rig alone: 0.25 when dirty, else Song's saved value.
            EXPECT_FLOAT_EQ (real ("drive"), row.dirty ? 0.25f : savedDrive);
        }

        if (row.breakBeforeAnswer)
        {
            // The prompt plus the warning that reports the failed write.
            ASSERT_EQ (services.boxes.size(), 2u);
            EXPECT_EQ (lastBox().icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (lastBox().text, "\"Song\" could not be written.\n\nNothing has been closed. Try Save As under another name.");
        }
    }
}

// The boxes' words, icons and buttons, in the order they are added.
TEST_F (FlowTable, TheBoxesAsShown)
{
    // Saving as "Take 2" with an empty held action gives a version whose box names it "Take / Take
    // 2".
    saved ("Take");
    flows.askForNameThen ({});
    flows.onSaveAsName ("Take 2");
    ASSERT_EQ (shell().sessionName, "Take 2");
    set ("drive", 0.25f);

    flows.askAboutUnsaved ({});
    ASSERT_EQ (services.boxes.size(), 1u);
    EXPECT_EQ (lastBox().icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (lastBox().title, "KELDRA");
    EXPECT_EQ (lastBox().text, "Save changes to \"Take / Take 2\" before closing it?");
    EXPECT_EQ (lastBox().buttons, juce::StringArray ({ "Save", "Don't Save", "Cancel" }));
    // Cancel keeps the session dirty, so the revert below has something to undo.
    answer (2);

    flows.doRevert();
    EXPECT_EQ (lastBox().icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (lastBox().title, "Revert to Saved");
    EXPECT_EQ (lastBox().text, "Go back to the last saved state of \"Take / Take 2\"?\n\nEverything since that save is lost.");
    EXPECT_EQ (lastBox().buttons, juce::StringArray ({ "Revert", "Cancel" }));
    // Revert reopens the version in its own folder and leaves the session clean.
    answer (0);
    EXPECT_EQ (shell().sessionFolder, "Take");
    EXPECT_EQ (shell().sessionName, "Take 2");
    EXPECT_FALSE (dirty());
}

// Revert asks only once the session's version file is on disk, every time it is chosen, and only
// its Revert button opens that file again.
TEST_F (FlowTable, RevertAsksFirstAndOnlyRevertLoads)
{
    // With no session open, revert shows no box.
    flows.doRevert();
    EXPECT_TRUE (services.boxes.empty()) << "no session";
    saved ("Take 1");
    const auto file = StandaloneShell::fileFor ("Take 1", "Take 1");
    // With the version file moved away, revert has nothing to open and does not ask either.
    ASSERT_TRUE (file.moveFileTo (file.withFileExtension ("moved")));
    flows.doRevert();
    EXPECT_TRUE (services.boxes.empty()) << "the version file is gone";
    ASSERT_TRUE (file.withFileExtension ("moved").moveFileTo (file));

    const float savedDrive = real ("drive");
    set ("drive", 0.25f);
    // Guards the check: a change equal to the saved value could not show a revert.
    ASSERT_NE (savedDrive, 0.25f);
    takeSent();
    flows.doRevert();
    // Two requests give two boxes, because each choice of revert asks again.
    flows.doRevert();
    ASSERT_EQ (services.boxes.size(), 2u);
    const auto& box = services.boxes[0];
    EXPECT_EQ (box.icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (box.title, "Revert to Saved");
    EXPECT_EQ (box.text, "Go back to the last saved state of \"Take 1\"?\n\nEverything since that save is lost.");
    EXPECT_EQ (box.buttons, juce::StringArray ({ "Revert", "Cancel" }));
    // Answered by index in order, not through answer(), which would take the latest box. Cancel
    // sends nothing and keeps 0.25.
    services.answers[0] (1);
    EXPECT_TRUE (takeSent().isEmpty());
    EXPECT_EQ (real ("drive"), 0.25f);
    // The second box's Revert reopens the file with the full open sequence and restores the saved
    // drive.
    services.answers[1] (0);
    EXPECT_EQ (takeSent().joinIntoString (","), opened);
    EXPECT_EQ (real ("drive"), savedDrive);
    EXPECT_EQ (shell().sessionName, "Take 1");
    EXPECT_FALSE (dirty());
}

// The plug-in has no shell: nothing to ask, save or open, and a close goes ahead at once.
TEST (FlowsInThePlugin, EveryFlowReturnsAtOnce)
{
    // A processor with no standalone shell, so every flow runs without a session to act on.
    ChainProcessor plugin;
    std::vector<editorrig::Sent> sent;
    editorrig::FakeServices services;
    int resets = 0;
    // Every callback records into locals, so any send, reset or box would show in the checks.
    kd::SessionFlows flows { plugin,
                             { [&sent] (const juce::String& name, const juce::var& payload) { sent.push_back ({ name, payload }); },
                               [&sent] (kd::PagePanel panel) { sent.push_back ({ kd::PageLink::eventFor (panel), {} }); },
                               [&services] (const kd::EditorServices::MessageBox& box, std::function<void (int)> reply)
                               { services.showMessageBox (box, std::move (reply)); },
                               [&resets] { ++resets; } } };
    bool ran = false;
    // With nothing unsaved to ask about, the held action runs at once.
    flows.askAboutUnsaved ([&ran] { ran = true; });
    EXPECT_TRUE (ran);
    ran = false;
    flows.askForNameThen ([&ran] { ran = true; });
    EXPECT_TRUE (ran);

    flows.askNewSession();
    flows.askOpenSession();
    flows.onSessionLoad ("Song/Song");
    flows.onNewSessionName ("Song");
    flows.onSaveAsName ("Song");
    flows.saveCommand();
    flows.doSaveAs();
    flows.doRevert();
    EXPECT_FALSE (flows.doSave());
    EXPECT_FALSE (flows.canRevert());
    EXPECT_FALSE (flows.readyForImport());
    EXPECT_FALSE (flows.refusedWhilePrinting ("start a new session"));
    // Neither a send, a panel request nor a history reset happened.
    EXPECT_TRUE (sent.empty());
    EXPECT_EQ (resets, 0);
    // Save As without a shell reports the name it was given.
    ASSERT_EQ (services.boxes.size(), 1u);
    EXPECT_EQ (services.boxes[0].text, "\"Song\" could not be written.\n\nNothing has been closed. Try Save As under another name.");
}
