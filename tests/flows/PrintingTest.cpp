/*
 * Holds a bounce inside its render allocator and, while it runs, tries new session, load, revert
 * and both import paths. Each must be refused with an EVENT line and an OK warning box, and must
 * leave the session, its audio, the rig and the files under the root unchanged. Releasing the
 * worker lets the bounce finish, after which a new session goes ahead.
 */
#include "FlowsRig.h"

#include "processor/ReelStore.h"
#include "shell/AudioImport.h"
#include "shell/Bounce.h"

#include <future>

using flowsrig::root;

namespace
{
// Every file and folder below the root, as relative paths.
juce::StringArray treeOf (const juce::File& dir)
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (dir, true, "*", juce::File::findFilesAndDirectories))
        paths.add (entry.getFile().getRelativePathFrom (dir));
    // Sorted, so before and after compare equal whatever order the iterator walks in.
    paths.sort (false);
    return paths;
}

class Printing : public flowsrig::Flows
{
};
} // namespace

// While a bounce renders, new session, open, revert and import are refused with their lines and
// boxes and change nothing; the bounce then finishes.
TEST_F (Printing, FlowsThatReplaceTheAudioWaitForTheBounce)
{
    saved ("Other");
    saved ("Song");
    // Silences the setup import's warnings so they add no boxes.
    const kd::Warn quiet = [] (const juce::String&, const juce::String&) {};
    const auto take = wav (shellkit::home().dir().getChildFile ("take.wav"), 0.5);
    ASSERT_EQ (kd::importAudio (*app, shell(), take, quiet).outcome, kd::ImportResult::Outcome::imported);
    ASSERT_TRUE (flows.doSave());
    set ("drive", 0.25f);
    takeSent();

    // The worker holds at its render memory until the test lets it go, whatever happens here.
    struct Release
    {
        std::promise<void> promise;
        bool given = false;
        void operator()()
        {
            // The guard keeps set_value from running twice, which a std::promise would reject.
            if (! std::exchange (given, true))
                promise.set_value();
        }
        // Also releases on early exit, such as a failed ASSERT, so the worker is not left waiting
        // at join.
        ~Release() { (*this)(); }
    } release;
    // A shared_future, so the allocator lambda can hold its own copy.
    auto go = release.promise.get_future().share();
    shell().renderAllocator = [go] (std::size_t samples)
    {
        // The worker blocks here, keeping the bounce running for as long as the test needs.
        go.wait();
        return kd::ReelStore::allocateOnHeap (samples);
    };
    const auto target = StandaloneShell::folderFor ("Song").getChildFile ("Bounces/Song.wav");
    ASSERT_TRUE (kd::startBounce (*app, shell(), target, false, 24));
    ASSERT_TRUE (shell().exporting.load());

    const auto tree = treeOf (root());
    const auto audio = shell().audioPath;
    const auto samples = shell().fileAudio.getNumSamples();

    flows.onNewSessionName ("New");
    // Answer 1 is Don't Save; the load is refused only after the prompt.
    flows.onSessionLoad ("Other/Other"); // dirty: the prompt first, then the refusal
    answer (1);
    // Revert is refused as another open, after its box is answered with Revert.
    flows.doRevert();
    answer (0);
    EXPECT_FALSE (flows.readyForImport());
    EXPECT_EQ (kd::importAudio (*app, shell(), take, [this] (const juce::String& t, const juce::String& m)
                                { services.showMessageBox ({ juce::MessageBoxIconType::WarningIcon, t, m, { "OK" } }, {}); })
                   .outcome,
               kd::ImportResult::Outcome::printing);

    // Open appears twice, for load and revert; import twice, for readyForImport and importAudio.
    const juce::StringArray whats { "start a new session", "open another session", "open another session", "import a file", "import a file" };
    juce::StringArray lines, texts;
    for (const auto& what : whats)
    {
        lines.add ("EVENT  refused - " + what + " while a print is running");
        texts.add ("KELDRA is printing.\n\nWait for the bounce to finish, or cancel it, before you " + what + ".");
    }
    EXPECT_EQ (eventLines(), lines);
    juce::StringArray shown;
    // Only OK boxes are refusals; the prompt and revert boxes are skipped.
    for (const auto& box : services.boxes)
        if (box.buttons == juce::StringArray ({ "OK" }))
        {
            EXPECT_EQ (box.title, "KELDRA");
            EXPECT_EQ (box.icon, juce::MessageBoxIconType::WarningIcon);
            shown.add (box.text);
        }
    EXPECT_EQ (shown, texts);

    EXPECT_TRUE (takeSent().isEmpty());
    EXPECT_EQ (shell().sessionName, "Song");
    EXPECT_EQ (shell().audioPath, audio);
    EXPECT_EQ (shell().fileAudio.getNumSamples(), samples);
    EXPECT_FLOAT_EQ (real ("drive"), 0.25f);
    EXPECT_EQ (treeOf (root()), tree);

    release();
    // Joined before exporting is read, so the worker has finished its last store.
    shell().exportThread.join();
    EXPECT_FALSE (shell().exporting.load());
    EXPECT_EQ (shell().exportProgress.exchange (-1.0f), 2.0f);
    EXPECT_TRUE (target.existsAsFile());

    // Afterwards they run again.
    flows.onNewSessionName ("New");
    EXPECT_EQ (shell().sessionName, "New");
    // Removes the source WAV the import read from the home folder.
    take.deleteFile();
}
