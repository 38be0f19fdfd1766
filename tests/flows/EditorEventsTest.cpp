#include "FlowsRig.h"

using editorrig::Deliverable;
using editorrig::object;
using editorrig::Rig;
using flowsrig::root;

namespace
{
using EditorEvents = shellkit::ShellTest;

juce::StringArray takeNames (Rig& rig)
{
    auto n = rig.names();
    rig.sent.clear();
    return n;
}
} // namespace

// The six session events reach the flows through the editor, with the editor's own page, boxes
// and panel requests.
TEST_F (EditorEvents, TheSixEventsInTheApp)
{
    Rig rig (Deliverable::app);
    auto& shell = *StandaloneShell::of (*rig.processor);

    // Before the page is ready the naming dialog waits for the handshake, prefilled then.
    rig.page ("kdNewSessionAsk");
    EXPECT_TRUE (rig.sent.empty());
    rig.page ("kdReady");
    ASSERT_EQ (rig.sent.back().name, "kdNewSession");
    EXPECT_EQ (rig.sent.back().payload["name"].toString(), StandaloneShell::suggestedNewName());
    rig.sent.clear();

    rig.page ("kdSessNewName", object ({ { "name", "Song" } }));
    EXPECT_EQ (shell.sessionName, "Song");
    EXPECT_EQ (takeNames (rig), juce::StringArray ({ "kdInit", "kdBase", "kdSession", "kdWave", "kdSessions" }));
    rig.page ("kdSessNew", object ({ { "name", "Other" } }));
    EXPECT_EQ (shell.sessionName, "Other");
    takeNames (rig);

    rig.page ("kdSet", object ({ { "id", "drive" }, { "value", 0.25 } }));
    rig.page ("kdSessLoad", object ({ { "name", "Song/Song" } }));
    ASSERT_EQ (rig.services->boxes.size(), 1u);
    EXPECT_EQ (rig.services->boxes[0].text, "Save changes to \"Other\" before closing it?");
    rig.services->answers[0] (1);
    EXPECT_EQ (shell.sessionName, "Song");
    EXPECT_EQ (takeNames (rig), juce::StringArray ({ "kdInit", "kdBase", "kdSession", "kdWave", "kdSessions" }));

    // The naming dialog's answer and its dismissal.
    int ran = 0;
    rig.editor->sessionFlows().askForNameThen ([&ran] { ++ran; });
    ASSERT_EQ (rig.sent.back().name, "kdSaveAsOpen");
    EXPECT_EQ (rig.sent.back().payload["name"].toString(), "Song");
    rig.page ("kdSessNameCancel");
    rig.page ("kdSessSaveAsName", object ({ { "name", "Mix" } }));
    EXPECT_EQ (ran, 0);
    EXPECT_EQ (shell.sessionFolder, "Song");
    EXPECT_EQ (shell.sessionName, "Mix");
    EXPECT_TRUE (StandaloneShell::fileFor ("Song", "Mix").existsAsFile());

    // A payload without a name asks nothing and makes nothing.
    rig.sent.clear();
    rig.page ("kdSessNewName", object ({ { "name", 5 } }));
    EXPECT_EQ (shell.sessionName, "Mix");
    EXPECT_TRUE (rig.sent.empty());
}

// The plug-in has no sessions: the same events send nothing and show nothing.
TEST_F (EditorEvents, NothingInThePlugin)
{
    Rig rig (Deliverable::plugin);
    rig.page ("kdReady");
    rig.sent.clear();
    for (const auto* name : { "kdNewSessionAsk", "kdSessNewName", "kdSessNew", "kdSessSaveAsName", "kdSessNameCancel", "kdSessLoad" })
        rig.page (name, object ({ { "name", "Song" } }));
    EXPECT_TRUE (rig.sent.empty());
    EXPECT_TRUE (root().findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty());
    EXPECT_EQ (rig.services->boxes.size(), 1u); // Save As without a shell reports the name
}
