/*
 * Tests that the editor's update check reaches the page, run against a loopback server. A newer
 * version is announced only after the page's ready event, and once for each ready event. An older
 * version gives no banner, and a download request starts nothing. On request the installer is
 * fetched into the home's Downloads folder, the end is reported in one meter message, and the
 * folder is then opened. UpdateRig registers the server's routes and writes the base setting
 * before opening the editor, and it waits for the check that opening starts to go idle.
 */
#include "EditorRig.h"
#include "MessagePump.h"
#include "update/LoopbackServer.h"

using namespace editorrig;

namespace
{
// Builds the manifest's JSON text; the var takes the new DynamicObject and keeps it alive by
// reference count.
std::string manifest (const juce::String& version, const juce::String& url)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("version", version);
    o->setProperty ("url", url);
    o->setProperty ("notes", "Smoother spooling.");
    return juce::JSON::toString (juce::var (o), true).toStdString();
}

// Keeps the payloads of messages sent under `name`, in send order, and returns an empty vector
// when none were sent.
std::vector<juce::var> sentAs (const Rig& rig, const char* name)
{
    std::vector<juce::var> payloads;
    for (const auto& s : rig.sent)
        if (s.name == name)
            payloads.push_back (s.payload);
    return payloads;
}

// An editor whose update check asks the loopback server, run to its end.
struct UpdateRig
{
    explicit UpdateRig (const juce::String& version)
    {
        // The url is built from server.base(), so the download points back at this same server.
        server.on ("/keldra/latest.json", LoopbackServer::replyWith (LoopbackServer::answer (200, manifest (version, server.base() + "/dl/KELDRA.pkg"))));
        server.on ("/dl/KELDRA.pkg", LoopbackServer::replyWith (LoopbackServer::answer (200, "installer bytes")));
        // The base is written before open() because the check that opening starts reads it.
        kd::EditorSettings::write ("kdUpdateBase", server.base());
        rig.open();
        // Waits for that check to finish, so every test's tick calls see its result and not a
        // race.
        EXPECT_TRUE (rig.editor->updateWorker().waitUntilIdle (10000));
    }

    LoopbackServer server;
    Rig rig { Deliverable::plugin, false };
};
} // namespace

TEST (UpdateWiring, ANewerVersionIsAnnouncedOncePerHandshake)
{
    UpdateRig u ("9.0.0");
    auto& rig = u.rig;
    // With the newer version already known, a tick before kdReady still sends nothing.
    rig.editor->tick();
    EXPECT_TRUE (sentAs (rig, "kdUpdate").empty()) << "the page is not ready yet";

    rig.page ("kdReady");
    rig.editor->tick();
    rig.editor->tick();
    auto banners = sentAs (rig, "kdUpdate");
    ASSERT_EQ (banners.size(), 1u);
    EXPECT_EQ (banners[0]["version"].toString(), "9.0.0");
    EXPECT_EQ (banners[0]["notes"].toString(), "Smoother spooling.");

    rig.page ("kdReady"); // a reloaded page hears it again
    rig.editor->tick();
    rig.editor->tick();
    EXPECT_EQ (sentAs (rig, "kdUpdate").size(), 2u);
    // Announcing a second time reuses the first answer: the server saw only the manifest request.
    EXPECT_EQ (u.server.requests(), std::vector<std::string> { "/keldra/latest.json" });
}

TEST (UpdateWiring, NothingNewerMeansNoBannerAndADownloadRequestDoesNothing)
{
    UpdateRig u ("0.0.1");
    auto& rig = u.rig;
    rig.page ("kdReady");
    rig.page ("kdGetUpdate");
    // Nothing newer is known, so kdGetUpdate leaves the update worker idle.
    EXPECT_FALSE (rig.editor->updateWorker().isRunning());
    rig.editor->tick();
    rig.editor->tick();

    EXPECT_TRUE (sentAs (rig, "kdUpdate").empty());
    for (const auto& m : sentAs (rig, "kdMeters"))
        EXPECT_FALSE (m.hasProperty ("dl"));
    EXPECT_EQ (u.server.requests(), std::vector<std::string> { "/keldra/latest.json" });
}

TEST (UpdateWiring, ThePageStartsTheDownloadAndHearsItsEndOnceThenTheFolderOpens)
{
    UpdateRig u ("9.0.0");
    auto& rig = u.rig;
    rig.page ("kdReady");
    rig.page ("kdGetUpdate");
    // The download runs on the update worker, so the test waits for it before looking at the
    // server or the disk.
    ASSERT_TRUE (rig.editor->updateWorker().waitUntilIdle (10000));
    EXPECT_EQ (u.server.requests().back(), "/dl/KELDRA.pkg");

    // Clearing the sent list leaves only what the next two ticks send.
    rig.sent.clear();
    rig.editor->tick();
    rig.editor->tick();
    const auto meters = sentAs (rig, "kdMeters");
    ASSERT_EQ (meters.size(), 2u);
    // Only the first meter after the download carries "dl", so the end is heard once.
    EXPECT_EQ ((double) meters[0]["dl"], 2.0);
    EXPECT_FALSE (meters[1].hasProperty ("dl"));

    const auto downloads = rig.home.dir().getChildFile ("Downloads");
    EXPECT_TRUE (downloads.getChildFile ("KELDRA.pkg").existsAsFile());
    // The folder may open after further messages are handled, so pumpUntil keeps pumping until
    // something is opened.
    EXPECT_TRUE (pumpUntil ([&] { return ! rig.services->opened.isEmpty(); }, 10000));
    EXPECT_EQ (rig.services->opened, juce::StringArray { downloads.getFullPathName() });
}
