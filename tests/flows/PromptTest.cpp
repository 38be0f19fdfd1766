#include "FlowsRig.h"

using flowsrig::root;

namespace
{
class Prompt : public flowsrig::Flows
{
protected:
    void SetUp() override
    {
        Flows::SetUp();
        saved ("Song");
        set ("drive", 0.25f);
    }
};
} // namespace

// While the prompt shows, every further request is dropped for good; once it is answered, the
// next request prompts again.
TEST_F (Prompt, OneAtATime)
{
    int first = 0, second = 0, third = 0;
    flows.askAboutUnsaved ([&first] { ++first; });
    ASSERT_TRUE (flows.promptOpen());
    flows.askAboutUnsaved ([&second] { ++second; });
    flows.askNewSession();
    flows.onSessionLoad ("Song/Song");
    EXPECT_EQ (services.boxes.size(), 1u);

    answer (1);
    EXPECT_FALSE (flows.promptOpen());
    EXPECT_EQ (first, 1);
    EXPECT_EQ (second, 0);
    EXPECT_TRUE (takeSent().isEmpty()); // neither the naming dialog nor the open that asked meanwhile

    flows.askAboutUnsaved ([&third] { ++third; });
    EXPECT_EQ (services.boxes.size(), 2u);
    answer (2);
    EXPECT_EQ (third, 0);
    EXPECT_TRUE (dirty());
}

// Answers outside the three buttons: below the first counts as Save, beyond the last as Cancel.
TEST_F (Prompt, AnswersAreClamped)
{
    int ran = 0;
    flows.askAboutUnsaved ([&ran] { ++ran; });
    answer (7);
    EXPECT_EQ (ran, 0);
    EXPECT_TRUE (dirty());
    flows.askAboutUnsaved ([&ran] { ++ran; });
    answer (-1);
    EXPECT_EQ (ran, 1);
    EXPECT_FALSE (dirty());
}

// A session whose first save failed was never written: Save opens the naming dialog, and the
// action runs only after a good save. A failed Save As drops it.
TEST_F (Prompt, NeverWrittenSessionSavesThroughTheNamingDialog)
{
    root().deleteRecursively();
    root().replaceWithText ("the sessions root is a file");
    flows.onNewSessionName ("Draft");
    EXPECT_EQ (shell().sessionName, "Draft");
    EXPECT_FALSE (shell().saved);
    EXPECT_TRUE (dirty());
    EXPECT_EQ (eventLines(), juce::StringArray ({ "EVENT  save refused - could not write \"Draft\"" }));
    takeSent();

    int closed = 0;
    const auto close = [&closed] { ++closed; };
    flows.askAboutUnsaved (close);
    answer (0);
    EXPECT_EQ (takeSent(), juce::StringArray ({ "kdSaveAsOpen" }));
    EXPECT_TRUE (flows.holdsAction());
    EXPECT_EQ (closed, 0);

    // Still no place to write: reported with the name as given, the close dropped.
    flows.onSaveAsName ("Draft");
    EXPECT_EQ (closed, 0);
    EXPECT_FALSE (flows.holdsAction());
    EXPECT_EQ (shell().sessionName, "Draft");
    EXPECT_EQ (eventLines()[1], "EVENT  save refused - could not write \"Draft\"");
    EXPECT_TRUE (takeSent().isEmpty());

    // Asked again, and this time the root can be made.
    flows.askAboutUnsaved (close);
    answer (0);
    ASSERT_TRUE (flows.holdsAction());
    root().deleteFile();
    takeSent();
    flows.onSaveAsName ("Draft");
    EXPECT_EQ (closed, 1);
    EXPECT_TRUE (StandaloneShell::fileFor ("Draft", "Draft").existsAsFile());
    EXPECT_FALSE (dirty());
    EXPECT_EQ (takeSent(), juce::StringArray ({ "kdSession", "kdSessions" }));
}

// Dismissing the naming dialog drops the held action: a later Save As does not run it.
TEST_F (Prompt, DismissedNamingDialogDropsTheAction)
{
    StandaloneShell::fileFor ("Song", "Song").deleteFile(); // removed by hand: the prompt must ask for a name
    int closed = 0;
    flows.askAboutUnsaved ([&closed] { ++closed; });
    answer (0);
    auto* saveAs = lastSent ("kdSaveAsOpen");
    ASSERT_NE (saveAs, nullptr);
    EXPECT_EQ ((*saveAs)["name"].toString(), "Song");

    flows.onNameCancel();
    EXPECT_FALSE (flows.holdsAction());
    flows.onSaveAsName ("Song");
    EXPECT_EQ (closed, 0);
    EXPECT_TRUE (StandaloneShell::fileFor ("Song", "Song").existsAsFile());

    // A second hold replaces the first, which never runs.
    int first = 0, second = 0;
    flows.askForNameThen ([&first] { ++first; });
    flows.askForNameThen ([&second] { ++second; });
    flows.onSaveAsName ("Song");
    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1);
}

// A page that is not ready yet gets the naming dialog after its handshake; nothing is lost.
TEST_F (Prompt, NamingDialogWaitsForThePage)
{
    kd::PageLink fresh (transport);
    kd::SessionFlows early { *app,
                             { [&fresh] (const juce::String& name, const juce::var& payload) { fresh.send (name, payload); },
                               [&fresh] (kd::PagePanel panel) { fresh.sendOrDefer (panel); },
                               [this] (const kd::EditorServices::MessageBox& box, std::function<void (int)> reply)
                               { services.showMessageBox (box, std::move (reply)); },
                               [] {} } };
    takeSent();
    early.doSaveAs();
    early.askNewSession(); // the prompt first: the session is dirty
    answer (1);
    EXPECT_TRUE (takeSent().isEmpty());
    EXPECT_TRUE (fresh.takePending (kd::PagePanel::saveAs));
    EXPECT_TRUE (fresh.takePending (kd::PagePanel::newSession));
}

// Answers that arrive after the editor closed do nothing.
TEST_F (Prompt, AnswerAfterTheFlowsAreGone)
{
    int ran = 0;
    {
        kd::SessionFlows gone { *app,
                                { [] (const juce::String&, const juce::var&) {}, [] (kd::PagePanel) {},
                                  [this] (const kd::EditorServices::MessageBox& box, std::function<void (int)> reply)
                                  { services.showMessageBox (box, std::move (reply)); },
                                  [] {} } };
        gone.askAboutUnsaved ([&ran] { ++ran; });
        gone.doRevert();
    }
    answer (0);
    answer (1);
    EXPECT_EQ (ran, 0);
    EXPECT_TRUE (dirty());
    EXPECT_EQ (shell().sessionName, "Song");
}
