/*
 * Checks that KDCloseGuard::ask hands a quit request to whatever ask callback is registered, and
 * that KDCloseGuard::confirmedQuit stops the message loop and saves the processor's state through
 * the running holder. The fixture registers a callback that routes every ask through
 * SessionStandIn::askAboutUnsaved, with confirmedQuit as the action. A quit is detected through
 * hasStopMessageBeenSent. Once that flag is set the loop cannot run again, so the MessageManager
 * is deleted and recreated before the next case.
 */
#include "editor/window/CloseGuard.h"
#include "MessagePump.h"
#include "shell/AppHolder.h"
#include "TempHome.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <gtest/gtest.h>

namespace
{
// A stand-in for the session flows' unsaved-changes prompt: a dirty named session asks through a
// message box answered by index (Save, Don't Save, Cancel); anything else runs the action at once.
struct SessionStandIn
{
    // Named and dirty by default, so `session = {}` puts every case back on the prompting path.
    bool named = true;
    bool dirty = true;
    int saves = 0;
    juce::StringArray boxButtons;
    std::function<void (int)> boxAnswer;

    // The action runs at once for an unnamed or clean session. Otherwise it waits for the test to
    // call boxAnswer: index 0 counts a save, clears dirty and runs the action, index 1 runs it
    // without saving, and any other index (2, Cancel) drops it.
    void askAboutUnsaved (std::function<void()> action)
    {
        if (! named || ! dirty)
        {
            action();
            return;
        }
        boxButtons = { "Save", "Don't Save", "Cancel" };
        boxAnswer = [this, action] (int index)
        {
            if (index == 0)
            {
                ++saves;
                dirty = false;
                action();
            }
            else if (index == 1)
            {
                action();
            }
        };
    }
};

// A quit stops the message loop for good, so each case gets a fresh message manager.
struct CloseGuardFixture : ::testing::Test
{
    TempHome home;
    SessionStandIn session;

    CloseGuardFixture()
    {
        // Cleared again in the destructor, so the plain TEST below that expects no callback is not
        // affected by a fixture case.
        KDCloseGuard::setAsk ([this] { session.askAboutUnsaved (KDCloseGuard::confirmedQuit); });
    }

    ~CloseGuardFixture() override
    {
        KDCloseGuard::clearAsk();
        // Covers a case that failed or returned before doing its own reset, so the next test still
        // starts with a running loop.
        if (loopStopped())
        {
            juce::MessageManager::deleteInstance();
            juce::MessageManager::getInstance();
        }
    }

    static bool loopStopped() { return juce::MessageManager::getInstance()->hasStopMessageBeenSent(); }
};
} // namespace

TEST_F (CloseGuardFixture, DirtySessionAsksAndOnlyCancelKeepsTheAppRunning)
{
    struct Case
    {
        int answer;
        bool stops;
        int saves;
    };
    // Cancel (2) neither stops the loop nor saves; Don't Save (1) stops it with 0 saves; Save (0)
    // stops it with 1 save.
    for (const auto& c : { Case { 2, false, 0 }, Case { 1, true, 0 }, Case { 0, true, 1 } })
    {
        SCOPED_TRACE (c.answer);
        session = {};
        ASSERT_FALSE (loopStopped());

        // Returns true as soon as the callback exists, even though the quit waits for the box's
        // answer.
        EXPECT_TRUE (KDCloseGuard::ask());
        EXPECT_EQ (session.boxButtons, juce::StringArray ({ "Save", "Don't Save", "Cancel" }));
        EXPECT_FALSE (loopStopped()) << "nothing quits before the answer";

        session.boxAnswer (c.answer);
        EXPECT_EQ (loopStopped(), c.stops);
        EXPECT_EQ (session.saves, c.saves);

        if (loopStopped())
        {
            juce::MessageManager::deleteInstance();
            juce::MessageManager::getInstance();
        }
    }
}

TEST_F (CloseGuardFixture, CleanOrUnnamedSessionQuitsAtOnce)
{
    for (const auto named : { true, false })
    {
        session = {};
        session.named = named;
        // A named session is made clean and an unnamed one dirty, so each shortcut in
        // askAboutUnsaved is reached on its own.
        session.dirty = ! named;
        EXPECT_TRUE (KDCloseGuard::ask());
        EXPECT_TRUE (session.boxButtons.isEmpty());
        EXPECT_TRUE (loopStopped());
        juce::MessageManager::deleteInstance();
        juce::MessageManager::getInstance();
    }
}

TEST (CloseGuard, WithoutAnEditorTheCallerQuitsItsOwnWay)
{
    KDCloseGuard::clearAsk();
    EXPECT_FALSE (KDCloseGuard::hasAsk());
    EXPECT_FALSE (KDCloseGuard::ask());
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
}

// The quit saves the processor's state into the wrapper's settings through the running holder.
TEST_F (CloseGuardFixture, ConfirmedQuitSavesThroughTheWrappersHolder)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    // The holder is given this raw pointer and the test never deletes it.
    auto* settings = new juce::PropertiesFile (home.dir().getChildFile ("app.settings"), {});
    auto holder = std::make_unique<juce::StandalonePluginHolder> (settings, true);
    ASSERT_TRUE (kd::app::hasHolder());
    ASSERT_EQ (kd::app::settings(), settings);
    // Removed first, so a filterState value read later can only have been written by the quit.
    settings->removeValue ("filterState");

    // A clean named session makes ask run confirmedQuit directly, with no box.
    session.dirty = false;
    EXPECT_TRUE (KDCloseGuard::ask());
    EXPECT_TRUE (loopStopped());

    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (settings->getValue ("filterState")));
    juce::MemoryBlock expected;
    holder->processor->getStateInformation (expected);
    EXPECT_EQ (state, expected);

    holder = nullptr;
    EXPECT_FALSE (kd::app::hasHolder());
    kd::app::saveProcessorState(); // no holder: nothing to do, nothing breaks
}
