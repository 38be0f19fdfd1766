/*
 * Checks that UpdatePrompt shows the right message box once an UpdateCheck worker has finished
 * asking a local loopback server for its manifest. checkNow starts the worker. No box appears
 * until tick runs after the worker is idle, and a later tick adds none. A newer version, or an
 * empty server base, changes whether a check starts at all.
 */
#include "editor/update/UpdatePrompt.h"

#include "LoopbackServer.h"
#include "TempHome.h"
#include "editor/EditorRig.h"

#include <gtest/gtest.h>

using editorrig::FakeServices;

namespace
{
// Builds the manifest JSON that the server returns for the latest.json path.
std::string manifest (const char* version)
{
    return juce::JSON::toString (editorrig::object ({ { "version", version }, { "url", "http://127.0.0.1:9/KELDRA.pkg" } }), true).toStdString();
}

struct PromptRig
{
    // The worker gets the server base, the temporary home folder and a callback that does nothing.
    explicit PromptRig (const juce::String& base)
        : worker (base, home.dir(), [] (const juce::File&) {}), prompt (services)
    {
    }

    // Asks, waits for the worker and lets the timer look once.
    void askAndSettle()
    {
        prompt.checkNow (worker);
        EXPECT_TRUE (worker.waitUntilIdle (10000));
        prompt.tick (worker);
    }

    TempHome home;
    FakeServices services;
    kd::UpdateCheck worker;
    kd::UpdatePrompt prompt;
};
} // namespace

TEST (UpdatePrompt, TheBoxFollowsHowTheCheckEnded)
{
    struct Case
    {
        const char* what;
        std::string answer; // empty: the server answers nothing useful
        juce::MessageBoxIconType icon;
        juce::String text; // empty: no box
    };
    const Case cases[] = {
        { "not newer", LoopbackServer::answer (200, manifest ("0.3.82")), juce::MessageBoxIconType::InfoIcon,
          "KELDRA 0.3.82 is the latest build.\n\nIf a newer one appears while the app is open, a banner will say so." },
        { "newer", LoopbackServer::answer (200, manifest ("9.0.0")), juce::MessageBoxIconType::NoIcon, {} },
        { "no answer", LoopbackServer::answer (500, "down"), juce::MessageBoxIconType::WarningIcon,
          "KELDRA could not check for updates.\n\nTry again later." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LoopbackServer server;
        server.on ("/keldra/latest.json", LoopbackServer::replyWith (c.answer));
        PromptRig rig (server.base());

        // Nothing opens while the check runs.
        rig.prompt.checkNow (rig.worker);
        EXPECT_TRUE (rig.services.boxes.empty());
        EXPECT_TRUE (rig.worker.waitUntilIdle (10000));
        rig.prompt.tick (rig.worker);
        // An empty text marks the newer-version case: no box, and a further checkNow does not
        // leave the prompt waiting.
        if (c.text.isEmpty())
        {
            EXPECT_TRUE (rig.services.boxes.empty());
            // A newer version known: no box and no new request.
            rig.prompt.checkNow (rig.worker);
            EXPECT_FALSE (rig.prompt.isWaiting());
            continue;
        }
        ASSERT_EQ (rig.services.boxes.size(), 1u);
        EXPECT_EQ (rig.services.boxes[0].icon, c.icon);
        EXPECT_EQ (rig.services.boxes[0].title, "KELDRA");
        EXPECT_EQ (rig.services.boxes[0].text, c.text);
        EXPECT_EQ (rig.services.boxes[0].buttons, juce::StringArray ({ "OK" }));
        // A second tick after the box adds nothing, so each check shows at most one box.
        rig.prompt.tick (rig.worker);
        EXPECT_EQ (rig.services.boxes.size(), 1u);
    }
}

TEST (UpdatePrompt, AClosedPortIsAFailedCheck)
{
    // Port 9 on loopback is taken as closed here. The failed connection ends in the warning box.
    PromptRig rig ("http://127.0.0.1:9");
    rig.askAndSettle();
    ASSERT_EQ (rig.services.boxes.size(), 1u);
    EXPECT_EQ (rig.services.boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
}

TEST (UpdatePrompt, WithoutAServerItSaysSoAndAsksNobody)
{
    // An empty base starts no worker and shows the info box at once.
    PromptRig rig ("");
    rig.prompt.checkNow (rig.worker);
    EXPECT_FALSE (rig.worker.isRunning());
    EXPECT_FALSE (rig.prompt.isWaiting());
    ASSERT_EQ (rig.services.boxes.size(), 1u);
    EXPECT_EQ (rig.services.boxes[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (rig.services.boxes[0].text, "This build of KELDRA has no update server, so it cannot check for updates.");
}
