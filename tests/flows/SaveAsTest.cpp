#include "FlowsRig.h"

#include "shell/SessionTimer.h"

using flowsrig::root;

namespace
{
class SaveAs : public flowsrig::Flows
{
protected:
    juce::StringArray versionsIn (const juce::String& folder)
    {
        juce::StringArray names;
        for (const auto& f : StandaloneShell::folderFor (folder).findChildFiles (juce::File::findFiles, false, "*.kdsession"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
};
} // namespace

// A name whose legal form is the current version's saves in place, keeping the name and the
// backup numbering; another adds a version file beside it, numbered past those that exist.
TEST_F (SaveAs, InPlaceOrANewVersionInTheFolder)
{
    saved ("Song");
    shell().backupFloor = 3;
    const auto song = StandaloneShell::fileFor ("Song", "Song");
    set ("drive", 0.25f);
    flows.onSaveAsName ("Song:");
    EXPECT_EQ (shell().sessionName, "Song");
    EXPECT_EQ (shell().backupFloor, 3);
    EXPECT_EQ (versionsIn ("Song"), juce::StringArray ({ "Song.kdsession" }));
    EXPECT_FALSE (dirty());
    EXPECT_EQ (takeSent(), juce::StringArray ({ "kdSession", "kdSessions" }));

    const auto before = song.loadFileAsString();
    const auto id = inode (song);
    versionFile (StandaloneShell::fileFor ("Song", "Mix"), {}, 0.0, 0.0, 1.0f);
    versionFile (StandaloneShell::fileFor ("Song", "Mix 2"), {}, 0.0, 0.0, 1.0f);
    set ("drive", 2.0f);
    flows.onSaveAsName ("  Mix ");
    EXPECT_EQ (shell().sessionFolder, "Song");
    EXPECT_EQ (shell().sessionName, "Mix 3");
    EXPECT_EQ (shell().backupFloor, 0);
    EXPECT_EQ (versionsIn ("Song"), juce::StringArray ({ "Mix 2.kdsession", "Mix 3.kdsession", "Mix.kdsession", "Song.kdsession" }));
    EXPECT_EQ (song.loadFileAsString(), before);
    EXPECT_EQ (inode (song), id);
    EXPECT_FALSE (dirty());
    auto* session = lastSent ("kdSession");
    ASSERT_NE (session, nullptr);
    EXPECT_EQ ((*session)["name"].toString(), "Song / Mix 3");
    EXPECT_TRUE (eventLines().isEmpty());
}

// A name of blanks is refused with the name as it came.
TEST_F (SaveAs, EmptyNameIsReportedAsReceived)
{
    saved ("Song");
    int ran = 0;
    flows.askForNameThen ([&ran] { ++ran; });
    flows.onSaveAsName ("   ");
    EXPECT_EQ (ran, 0);
    EXPECT_FALSE (flows.holdsAction());
    EXPECT_EQ (shell().sessionName, "Song");
    EXPECT_EQ (eventLines(), juce::StringArray ({ "EVENT  save refused - could not write \"   \"" }));
    ASSERT_EQ (services.boxes.size(), 1u);
    EXPECT_EQ (lastBox().title, "KELDRA");
    EXPECT_EQ (lastBox().buttons, juce::StringArray ({ "OK" }));
    EXPECT_EQ (lastBox().text, "\"   \" could not be written.\n\nNothing has been closed. Try Save As under another name.");
    EXPECT_FALSE (waiting());
}

// A failed Save As leaves the session under its name: autosave goes on writing its backups, and
// Save still saves in place.
TEST_F (SaveAs, FailedSaveAsKeepsTheName)
{
    saved ("Song");
    const auto blocked = StandaloneShell::fileFor ("Song", "Mix");
    ASSERT_TRUE (blocked.createDirectory());
    ASSERT_TRUE (blocked.getChildFile ("keep").replaceWithText ("a folder where the version file goes"));
    set ("drive", 0.25f);

    int ran = 0;
    flows.askForNameThen ([&ran] { ++ran; });
    takeSent();
    flows.onSaveAsName ("Mix ");
    EXPECT_EQ (ran, 0);
    EXPECT_EQ (shell().sessionName, "Song");
    EXPECT_EQ (shell().backupFloor, 0);
    EXPECT_TRUE (dirty());
    EXPECT_TRUE (takeSent().isEmpty());
    EXPECT_EQ (eventLines(), juce::StringArray ({ "EVENT  save refused - could not write \"Mix \"" }));

    // The next autosave interval writes a backup of the named version.
    kd::SessionTimer timer;
    auto* meters = new juce::DynamicObject();
    const juce::var hold (meters);
    for (int i = 0; i < 30; ++i)
        timer.tick (*app, shell(), *meters, [] (const juce::String&, const juce::var&) {}, 1, 10);
    EXPECT_TRUE (StandaloneShell::folderFor ("Song").getChildFile ("Session File Backups/Song.001.kdsession").existsAsFile());

    flows.saveCommand();
    EXPECT_EQ (takeSent(), juce::StringArray ({ "kdSessions" }));
    EXPECT_FALSE (dirty());
}

// With no session, Save As starts one under a free folder name; when its file cannot be written
// it stays named and unsaved, as a new session does.
TEST_F (SaveAs, WithoutASessionStartsOne)
{
    StandaloneShell::folderFor ("Take").createDirectory();
    set ("drive", 2.0f);
    flows.onSaveAsName ("Take");
    EXPECT_EQ (shell().sessionFolder, "Take 2");
    EXPECT_EQ (shell().sessionName, "Take 2");
    EXPECT_TRUE (StandaloneShell::fileFor ("Take 2", "Take 2").existsAsFile());
    EXPECT_FLOAT_EQ (real ("drive"), 2.0f); // the rig is kept, not reset
    EXPECT_FALSE (dirty());

    StandaloneShell::of (*app)->sessionName = {};
    StandaloneShell::of (*app)->sessionFolder = {};
    root().deleteRecursively();
    root().replaceWithText ("the sessions root is a file");
    flows.onSaveAsName ("Take");
    EXPECT_EQ (shell().sessionName, "Take");
    EXPECT_FALSE (shell().saved);
    EXPECT_TRUE (dirty());
    EXPECT_EQ (eventLines(), juce::StringArray ({ "EVENT  save refused - could not write \"Take\"" }));
}
