/*
 * Drives kd::UpdateCheck against a loopback HTTP server inside a temporary home directory. The
 * checks cover four things: a manifest check records a version only when it is well formed and
 * strictly newer, downloads land whole in Downloads under a usable name that overwrites nothing,
 * failures leave no file behind, and closing or other processes never damage what is already
 * there. Each test builds a check through the fixture and points server routes at canned or gated
 * answers. It then calls startCheck or startDownload, waits with waitUntilIdle, and asserts.
 * Download progress is read as a float: a fraction while running, 2 after success and -2 after
 * failure.
 */
#include "editor/update/UpdateCheck.h"

#include "DownloadProcess.h"
#include "LoopbackServer.h"
#include "MessagePump.h"
#include "TempHome.h"
#include "common/Log.h"
#include "common/Version.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/stat.h>

namespace
{
using Outcome = kd::UpdateCheck::Outcome;
using Start = kd::UpdateCheck::Start;
using Server = LoopbackServer;

// Builds a one-line JSON manifest. The "filename" key is written only when filename is non-empty,
// so an empty argument tests a manifest without that key rather than one with an empty name.
std::string manifest (const juce::String& version, const juce::String& url, const juce::String& filename = {},
                      const juce::String& notes = "Smoother spooling.")
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("version", version);
    object->setProperty ("url", url);
    object->setProperty ("notes", notes);
    if (filename.isNotEmpty())
        object->setProperty ("filename", filename);
    // The released DynamicObject is handed to the var, which holds it from then on, so nothing is
    // freed twice.
    return juce::JSON::toString (juce::var (object.release()), true).toStdString();
}

// Deterministic filler, so a truncated or reordered download cannot match the expected bytes: i=0
// gives 'a', i=1 gives 'a'+7='h', and i=4 gives 28%26=2, which is 'c'.
std::string payload (size_t bytes)
{
    std::string s (bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        s[i] = (char) ('a' + (i * 7) % 26);
    return s;
}

// An installer of `bytes` whose answer stops after `before` bytes until the gate opens.
Server::Handler heldInstaller (Server::Gate& gate, size_t bytes, size_t before, bool withLength)
{
    // The gate is captured by reference, so it must outlive every connection the handler serves.
    return [&gate, bytes, before, withLength] (Server::Connection& c)
    {
        const auto whole = Server::answer (200, payload (bytes), {}, withLength);
        // Treats the body as the last `bytes` bytes of the answer, so split is the header length
        // plus `before`. With 40000 and 20000, the header and half the body go out first.
        const auto split = whole.size() - bytes + before;
        // If the first send fails or waitOpen returns false, the rest of the answer is never sent,
        // and the client sees a cut answer.
        if (c.send (std::string_view (whole).substr (0, split)) && gate.waitOpen (c))
            c.send (std::string_view (whole).substr (split));
    };
}

// Members are initialised in declaration order. home, server and downloads must exist before check
// is built from server.base(), so reordering the fields would build the check from members not yet
// initialised.
class UpdateCheckTest : public testing::Test
{
protected:
    std::unique_ptr<kd::UpdateCheck> makeCheck (const juce::String& base)
    {
        // The reveal callback only records the folder, so tests can assert on revealed once posted
        // messages have been pumped.
        return std::make_unique<kd::UpdateCheck> (base, downloads,
                                                  [this] (const juce::File& folder) { revealed.push_back (folder); });
    }

    juce::String url (const char* path) const { return server.base() + path; }
    // Reads the whole log file of this temporary home, so it also holds lines from earlier loop
    // iterations of the same test.
    static juce::String log() { return kd::Log::file().loadFileAsString(); }

    void serveManifest (const std::string& body)
    {
        // A later call for the same path replaces the answer; several tests re-register it between
        // cases.
        server.on ("/keldra/latest.json", Server::replyWith (Server::answer (200, body)));
    }

    void runCheck()
    {
        // ASSERT inside a void helper only returns from the helper; the calling test keeps running
        // after a failure here.
        ASSERT_EQ (check->startCheck(), Start::started);
        ASSERT_TRUE (check->waitUntilIdle (10000));
    }

    // A newer version whose installer lies at `address`.
    void findNewer (const juce::String& address, const juce::String& filename = {})
    {
        // 9.0.0 is used as a version above the running one.
        serveManifest (manifest ("9.0.0", address, filename));
        runCheck();
        ASSERT_TRUE (check->hasFound());
    }

    // Runs a download to its end and returns the progress it left.
    float runDownload()
    {
        // EXPECT rather than ASSERT because ASSERT cannot return from a function that returns
        // float.
        EXPECT_EQ (check->startDownload(), Start::started);
        EXPECT_TRUE (check->waitUntilIdle (10000));
        // The reveal is posted to the message thread, so it reaches revealed only after the queue
        // is pumped.
        pumpMessages (0); // the posted reveal, if any
        return check->progressNow();
    }

    // Everything in the Downloads folder, hidden entries too.
    juce::StringArray downloaded() const
    {
        juce::StringArray names;
        const auto all = juce::File::findFilesAndDirectories;
        // Symlinks are not followed, so a planted link is listed under its own name and not under
        // its target.
        for (const auto& f : downloads.findChildFiles (all, false, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFileName());
        // Case-sensitive byte order keeps comparisons with literal arrays stable. '(' (0x28) sorts
        // before '.' (0x2E), so "KELDRA-9.0.0(2).pkg" comes before "KELDRA-9.0.0.pkg", and
        // ".keldra-update.part" comes before "setup-9.pkg".
        names.sort (false);
        return names;
    }

    TempHome home;
    Server server;
    juce::File downloads = home.dir().getChildFile ("Downloads");
    std::vector<juce::File> revealed;
    std::unique_ptr<kd::UpdateCheck> check = makeCheck (server.base());
};

// The running version text, spliced into the expected "update available" log lines.
const juce::String running = kd::kVersionText;
} // namespace

// Each version here must compare above the running one. The 20-digit major checks that an
// overflowing component still counts as newer.
TEST_F (UpdateCheckTest, NewerVersionsAreRecordedWithTheirNotesAndLoggedOnce)
{
    for (const juce::String version : { "0.4", "1.0.0", "99999999999999999999.0.0" })
    {
        // The trailing slash on the base must still produce a request for exactly
        // "/keldra/latest.json", as the request list below checks.
        check = makeCheck (server.base() + "/");
        serveManifest (manifest (version, url ("/dl/KELDRA.pkg"), {}, "Notes for " + version));
        runCheck();

        EXPECT_TRUE (check->hasFound()) << version;
        EXPECT_EQ (check->lastCheck(), Outcome::newer);
        const auto found = check->foundVersion();
        ASSERT_TRUE (found.has_value());
        EXPECT_EQ (found->version, version);
        EXPECT_EQ (found->notes, "Notes for " + version);
        const auto line = "EVENT  update available: " + version + " (running " + running + ")";
        // Equal first and last positions mean the line appears at most once. Together with the
        // next check, it appears exactly once even though the log persists across iterations.
        EXPECT_EQ (log().indexOf (line), log().lastIndexOf (line)) << line;
        EXPECT_TRUE (log().contains (line)) << line;
    }
    // One request per fresh check, each at the same path.
    EXPECT_EQ (server.requests(), std::vector<std::string> (3, "/keldra/latest.json"));
    // A check alone never creates the Downloads folder.
    EXPECT_FALSE (downloads.exists());
}

// "Check for Updates…" once a newer version is known asks the server nothing more: the found
// version, its address and the banner stay as they are.
TEST_F (UpdateCheckTest, AKnownNewerVersionStartsNoNewCheck)
{
    findNewer (url ("/dl/KELDRA.pkg"));
    // A different manifest is now served. The asserts below show it is never fetched, because the
    // check answers alreadyFound without a request.
    serveManifest (manifest ("9.5.0", url ("/dl/other.pkg")));

    EXPECT_EQ (check->startCheck(), Start::alreadyFound);
    EXPECT_FALSE (check->isRunning());
    ASSERT_TRUE (check->waitUntilIdle (10000));
    EXPECT_EQ (server.requests().size(), 1u);
    EXPECT_EQ (check->foundVersion()->version, "9.0.0");
}

// A version holding a line break stays inside its own log line.
TEST_F (UpdateCheckTest, AVersionWithALineBreakForgesNoLogLine)
{
    // The version carries an embedded newline followed by text shaped like a log line.
    serveManifest (manifest ("9.0.0\n1 Jan 2026 0:00:00  EVENT  forged", url ("/dl/KELDRA.pkg")));
    runCheck();
    ASSERT_TRUE (check->hasFound());
    // The log holds the newline as a backslash and 'n', so the whole version stays on one line.
    EXPECT_TRUE (log().contains ("EVENT  update available: 9.0.0\\n1 Jan 2026 0:00:00  EVENT  forged (running " + running + ")"));
    // No line may begin with the injected text. That would happen only if the newline had been
    // written raw.
    for (const auto& line : juce::StringArray::fromLines (log()))
        EXPECT_FALSE (line.startsWith ("1 Jan 2026") || line.startsWith ("EVENT")) << line;
}

TEST_F (UpdateCheckTest, ManifestsWithoutANewerUsableVersionRecordNothing)
{
    struct Case
    {
        const char* what;
        std::string answer;
        Outcome outcome;
    };
    const auto address = url ("/dl/KELDRA.pkg");
    // 70000 bytes of notes push the manifest body past 64 KiB (65536 bytes).
    const auto notes70k = juce::String::repeatedString ("n", 70000);
    // Version given as a JSON number, not a string.
    const auto numberVersion = R"({"version":2,"url":")" + address.toStdString() + "\"}";
    // The header promises 5000 bytes but the body is shorter, so the answer ends early.
    const auto cutShort = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + manifest ("1.0.0", address);
    const std::vector<Case> cases {
        { "same version", Server::answer (200, manifest (running, address)), Outcome::notNewer },
        { "patch 9 is below 82", Server::answer (200, manifest ("0.3.9", address)), Outcome::notNewer },
        { "a fourth component", Server::answer (200, manifest ("0.3.82.1", address)), Outcome::notNewer },
        { "empty version", Server::answer (200, manifest ("", address)), Outcome::failed },
        { "missing url", Server::answer (200, R"({"version":"1.0.0","notes":"x"})"), Outcome::failed },
        { "version not text", Server::answer (200, numberVersion), Outcome::failed },
        { "not JSON", Server::answer (200, "<html>update 1.0.0</html>"), Outcome::failed },
        { "an array", Server::answer (200, "[" + manifest ("1.0.0", address) + "]"), Outcome::failed },
        { "over 64 KiB", Server::answer (200, manifest ("1.0.0", address, {}, notes70k)), Outcome::failed },
        { "an error page", Server::answer (404, manifest ("1.0.0", address)), Outcome::failed },
        { "cut short", cutShort, Outcome::failed },
        { "empty", Server::answer (200, ""), Outcome::failed },
    };
    // A fresh check per case, so no earlier outcome carries over. Well-formed but not newer
    // versions give notNewer; everything else gives failed.
    for (const auto& c : cases)
    {
        server.on ("/keldra/latest.json", Server::replyWith (c.answer));
        check = makeCheck (server.base());
        runCheck();

        EXPECT_FALSE (check->hasFound()) << c.what;
        EXPECT_FALSE (check->foundVersion().has_value()) << c.what;
        EXPECT_EQ (check->lastCheck(), c.outcome) << c.what;
        // Without a found version, a download is refused before any request.
        EXPECT_EQ (check->startDownload(), Start::nothingFound) << c.what;
    }
    // Neither outcome ever writes the "update available" line.
    EXPECT_FALSE (log().contains ("update available"));
    EXPECT_FALSE (downloads.exists());
}

TEST_F (UpdateCheckTest, NoBaseMeansNoRequestAndPlainHttpElsewhereIsRefused)
{
    // chooseBase trims surrounding whitespace from a given base. An empty one falls back to the
    // compile-time KELDRA_UPDATE_BASE.
    EXPECT_EQ (kd::UpdateCheck::chooseBase (" http://127.0.0.1:9 "), "http://127.0.0.1:9");
    EXPECT_EQ (kd::UpdateCheck::chooseBase (""), KELDRA_UPDATE_BASE);

    // An empty base means no server at all: startCheck reports noServer and leaves lastCheck at
    // none.
    check = makeCheck ("");
    EXPECT_FALSE (check->hasServer());
    EXPECT_EQ (check->startCheck(), Start::noServer);
    EXPECT_FALSE (check->isRunning());
    EXPECT_EQ (check->lastCheck(), Outcome::none);

    // Refused before any connection is tried.
    for (const auto* base : { "http://example.invalid", "ftp://127.0.0.1", "file:///tmp" })
    {
        // Plain http to a non-loopback host, ftp and file bases all end as failed.
        check = makeCheck (base);
        runCheck();
        EXPECT_EQ (check->lastCheck(), Outcome::failed) << base;
        EXPECT_FALSE (check->hasFound());
    }
    // None of these cases reached the loopback server.
    EXPECT_TRUE (server.requests().empty());
}

TEST_F (UpdateCheckTest, StartsWhileTheThreadRunsAreIgnored)
{
    // Before any check there is nothing to download, and no progress is queued to take.
    EXPECT_EQ (check->startDownload(), Start::nothingFound);
    EXPECT_FALSE (check->isRunning());
    EXPECT_FALSE (check->takeProgress().has_value());
    EXPECT_TRUE (server.requests().empty());

    // The manifest answer is held until the gate opens, which keeps the check running for the busy
    // assertions.
    Server::Gate gate;
    const auto answer = Server::answer (200, manifest ("9.0.0", url ("/dl/KELDRA.pkg")));
    server.on ("/keldra/latest.json", [&gate, answer] (Server::Connection& c)
               {
                   if (gate.waitOpen (c))
                       c.send (answer);
               });
    ASSERT_EQ (check->startCheck(), Start::started);
    // While the worker runs, both kinds of start return busy and change nothing.
    EXPECT_EQ (check->startCheck(), Start::busy);
    EXPECT_EQ (check->startDownload(), Start::busy);
    EXPECT_FALSE (check->hasFound());
    gate.open();
    ASSERT_TRUE (check->waitUntilIdle (10000));

    EXPECT_TRUE (check->hasFound());
    EXPECT_EQ (server.requests().size(), 1u);
    // A check leaves no progress value; only downloads produce one.
    EXPECT_FALSE (check->takeProgress().has_value());
}

TEST_F (UpdateCheckTest, DownloadReportsProgressThenTwoOnceAndShowsTheFolder)
{
    struct Case
    {
        bool withLength;
        float whileHeld;
    };
    // With a Content-Length, the first reported fraction counts 16384 of 40000 bytes (0.4096), not
    // the 20000 the server has sent. Without a length, the expected value is a fixed 0.5.
    for (const auto& c : { Case { true, 16384.0f / 40000.0f }, Case { false, 0.5f } })
    {
        SCOPED_TRACE (c.withLength ? "with a length" : "without a length");
        // Each case starts from an empty Downloads folder, a clear reveal list and a new check.
        downloads.deleteRecursively();
        revealed.clear();
        check = makeCheck (server.base());
        Server::Gate gate;
        server.on ("/dl/KELDRA-9.0.0.pkg", heldInstaller (gate, 40000, 20000, c.withLength));
        findNewer (url ("/dl/KELDRA-9.0.0.pkg"));

        ASSERT_EQ (check->startDownload(), Start::started);
        // Pumps messages until the first progress shows, while the server holds the second half
        // back.
        ASSERT_TRUE (pumpUntil ([&] { return check->progressNow() > 0.0f; }, 10000));
        EXPECT_FLOAT_EQ (check->progressNow(), c.whileHeld);
        // takeProgress hands back the running value but leaves it in place, as the next line
        // confirms.
        EXPECT_EQ (check->takeProgress(), c.whileHeld); // a running value is not handed back to idle
        EXPECT_FLOAT_EQ (check->progressNow(), c.whileHeld);
        gate.open();
        ASSERT_TRUE (check->waitUntilIdle (10000));

        // The final 2 is handed out once; after that takeProgress is empty.
        EXPECT_EQ (check->takeProgress(), 2.0f);
        EXPECT_FALSE (check->takeProgress().has_value());
        const auto file = downloads.getChildFile ("KELDRA-9.0.0.pkg");
        EXPECT_EQ (file.loadFileAsString().toStdString(), payload (40000));
        EXPECT_EQ (check->downloadedFile(), file);
        EXPECT_EQ (downloaded(), juce::StringArray ("KELDRA-9.0.0.pkg"));
        EXPECT_TRUE (log().contains ("EVENT  downloaded update -> " + file.getFullPathName()));
        pumpMessages (0);
        // Exactly one reveal, of the Downloads folder, after the posted message is pumped.
        EXPECT_EQ (revealed, std::vector<juce::File> { downloads });
    }
}

TEST_F (UpdateCheckTest, ErrorPagesAndCutDownloadsFailAndLeaveNothing)
{
    const auto body = payload (40000);
    const auto chunk = std::string (16384, 'c');
    // "4000" is hex for 16384. The first chunk is complete, but the second announces 16384 bytes
    // and only 100 arrive.
    const auto cutChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4000\r\n" + chunk + "\r\n4000\r\n"
                            + chunk.substr (0, 100);
    struct Case
    {
        const char* what;
        std::string answer;
    };
    const std::vector<Case> cases {
        { "404 page", Server::answer (404, "<html>Not Found</html>") },
        { "server error", Server::answer (500, body) },
        { "early close", Server::answer (200, body).substr (0, 20000) },
        { "cut chunked answer", cutChunked },
        { "nothing", Server::answer (200, "") },
        { "redirect without a place", Server::answer (302, "") },
    };
    // Every case ends at -2, leaves Downloads empty, logs the failing address and posts no reveal.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        check = makeCheck (server.base());
        server.on ("/dl/KELDRA.pkg", Server::replyWith (c.answer));
        findNewer (url ("/dl/KELDRA.pkg"));

        // runDownload leaves the -2 in place; the next line takes it, and after that it is gone.
        EXPECT_EQ (runDownload(), -2.0f);
        EXPECT_EQ (check->takeProgress(), -2.0f);
        EXPECT_FALSE (check->takeProgress().has_value());
        EXPECT_TRUE (downloaded().isEmpty()) << downloaded().joinIntoString (", ");
        EXPECT_EQ (check->downloadedFile(), juce::File());
        EXPECT_TRUE (log().contains ("EVENT  update download FAILED from " + url ("/dl/KELDRA.pkg")));
        EXPECT_TRUE (revealed.empty());
        // The version found stays, so the user can try again.
        EXPECT_TRUE (check->hasFound());
    }
}

TEST_F (UpdateCheckTest, UnusableNamesFallBackAndExistingFilesSurvive)
{
    // "/get/" and "/get/.hidden" give paths whose last segment is empty or hidden. They exercise
    // the fixed fallback name.
    server.on ("/get/setup-9.pkg", Server::replyWith (Server::answer (200, payload (1000))));
    server.on ("/get/", Server::replyWith (Server::answer (200, payload (1000))));
    server.on ("/get/.hidden", Server::replyWith (Server::answer (200, payload (1000))));
    struct Case
    {
        const char* filename;
        const char* path;
        const char* expected;
    };
    // A manifest filename that is a separator, a dot name, a tilde name or a path is dropped, and
    // the name falls back to the URL's last segment. Surrounding spaces are trimmed and '?' is
    // removed from an otherwise usable name. An empty or hidden last segment falls back to
    // "KELDRA-update.pkg".
    for (const auto& c : std::initializer_list<Case> { { "/", "/get/setup-9.pkg", "setup-9.pkg" },
                                                       { "\\", "/get/setup-9.pkg", "setup-9.pkg" },
                                                       { ".x", "/get/setup-9.pkg", "setup-9.pkg" },
                                                       { "..", "/get/setup-9.pkg", "setup-9.pkg" },
                                                       { "~", "/get/setup-9.pkg", "setup-9.pkg" },
                                                       { "~root", "/get/setup-9.pkg", "setup-9.pkg" },
                                                       { "../../.bashrc", "/get/setup-9.pkg", "setup-9.pkg" },
                                                       { "@~root", "/get/setup-9.pkg", "setup-9.pkg" },
                                                       { "  KELDRA 9?.pkg ", "/get/setup-9.pkg", "KELDRA 9.pkg" },
                                                       { "~root", "/get/", "KELDRA-update.pkg" },
                                                       { "", "/get/.hidden", "KELDRA-update.pkg" } })
    {
        SCOPED_TRACE (juce::String (c.filename) + " from " + c.path);
        downloads.deleteRecursively();
        check = makeCheck (server.base());
        findNewer (url (c.path), c.filename);
        EXPECT_EQ (runDownload(), 2.0f);
        EXPECT_EQ (downloaded(), juce::StringArray (c.expected));
        // Whatever the name, the file lands directly in Downloads and never in a subfolder.
        EXPECT_EQ (check->downloadedFile().getParentDirectory(), downloads);
    }

    // A file of that name was there first: it stays as it was, the download takes a fresh name.
    downloads.deleteRecursively();
    downloads.createDirectory();
    const auto mine = downloads.getChildFile ("setup-9.pkg");
    mine.replaceWithText ("the user's own file");
    check = makeCheck (server.base());
    findNewer (url ("/get/setup-9.pkg"), "setup-9.pkg");
    EXPECT_EQ (runDownload(), 2.0f);
    EXPECT_EQ (mine.loadFileAsString(), "the user's own file");
    // An existing name gets "(2)" inserted before the extension, not overwritten.
    EXPECT_EQ (check->downloadedFile().getFileName(), "setup-9(2).pkg");
    EXPECT_EQ (check->downloadedFile().loadFileAsString().toStdString(), payload (1000));
    EXPECT_EQ (downloaded().size(), 2);

    // A failed download beside it deletes only its own partial file.
    server.on ("/get/setup-9.pkg", Server::replyWith (Server::answer (200, payload (1000)).substr (0, 500)));
    // The same check still holds its found version, so it can download again. This time the answer
    // is cut at 500 bytes.
    EXPECT_EQ (runDownload(), -2.0f);
    EXPECT_EQ (mine.loadFileAsString(), "the user's own file");
    EXPECT_EQ (downloaded().size(), 2);
}

TEST_F (UpdateCheckTest, OnlyHttpsOrLoopbackAddressesAndAtMostFiveRedirects)
{
    const auto secret = home.dir().getChildFile ("secret.txt");
    secret.replaceWithText ("not for Downloads");
    // Each redirect is a 302 with only a Location header.
    const auto redirect = [] (const std::string& to)
    { return Server::replyWith (Server::answer (302, "", "Location: " + to + "\r\n")); };
    server.on ("/to-http", redirect ("http://example.invalid/KELDRA.pkg"));
    server.on ("/to-file", redirect ("file://" + secret.getFullPathName().toStdString()));
    // Absolute and relative paths in turn.
    for (int i = 0; i < 6; ++i)
        server.on ("/hop" + std::to_string (i), redirect ((i % 2 == 0 ? "/hop" : "hop") + std::to_string (i + 1)));
    server.on ("/hop6", Server::replyWith (Server::answer (200, payload (1000))));

    struct Case
    {
        juce::String address;
        float progress;
    };
    // Starting at hop0 takes six redirects to reach hop6, and starting at hop1 takes five. Only
    // the second succeeds.
    for (const auto& c : { Case { "http://example.invalid/KELDRA.pkg", -2.0f },
                           Case { "file://" + secret.getFullPathName(), -2.0f },
                           Case { url ("/to-http"), -2.0f },
                           Case { url ("/to-file"), -2.0f },
                           Case { url ("/hop0"), -2.0f }, // six redirects
                           Case { url ("/hop1"), 2.0f } }) // five
    {
        SCOPED_TRACE (c.address);
        downloads.deleteRecursively();
        check = makeCheck (server.base());
        findNewer (c.address);
        EXPECT_EQ (runDownload(), c.progress);
        EXPECT_EQ (downloaded().size(), c.progress > 0 ? 1 : 0);
    }
    const auto asked = server.requests();
    // The six-redirect run stopped before asking for /hop6, so only one request reached it.
    EXPECT_EQ (std::count (asked.begin(), asked.end(), "/hop6"), 1); // only the five-redirect road got there
}

TEST_F (UpdateCheckTest, ClosingDuringATricklingDownloadEndsTheRunByItself)
{
    // Above the transfer's low-speed floor (100 bytes a second), so no time-out would ever end it.
    server.on ("/slow.pkg", [] (Server::Connection& c)
               {
                   // The header promises ten million bytes, so the download cannot finish on its
                   // own.
                   if (! c.send ("HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n" + payload (20000)))
                       return;
                   // 10 bytes every 20 ms is about 500 bytes a second. The loop stops once a send
                   // fails, for example after the client has gone.
                   while (c.send (std::string (10, 't')))
                       std::this_thread::sleep_for (std::chrono::milliseconds (20));
               });
    findNewer (url ("/slow.pkg"));
    ASSERT_EQ (check->startDownload(), Start::started);
    ASSERT_TRUE (pumpUntil ([&] { return check->progressNow() > 0.0f; }, 10000));

    const auto closing = std::chrono::steady_clock::now();
    // Destroying the check mid-download must end the transfer within three seconds.
    check.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - closing, std::chrono::seconds (3));

    EXPECT_TRUE (log().contains ("EVENT  update download FAILED from " + url ("/slow.pkg")));
    EXPECT_TRUE (downloaded().isEmpty()) << downloaded().joinIntoString (", ");
    // A log write from another thread must still complete within five seconds after the close.
    auto write = std::async (std::launch::async, [] { kd::Log::get().write ("EVENT  after the stall"); });
    ASSERT_EQ (write.wait_for (std::chrono::seconds (5)), std::future_status::ready);
    EXPECT_TRUE (log().contains ("EVENT  after the stall"));
    pumpMessages (0);
    // A download ended by closing posts no reveal.
    EXPECT_TRUE (revealed.empty());
}

// What someone else put in Downloads (a file or a link at a partial-looking name, another
// download's file) is never written through, moved or removed: the installer lands as a file of
// its own, whole.
TEST_F (UpdateCheckTest, WhatLiesInDownloadsIsNeitherFollowedNorRemoved)
{
    server.on ("/get/setup-9.pkg", Server::replyWith (Server::answer (200, payload (1000))));
    const auto victim = home.dir().getChildFile ("victim.txt");
    const auto planted = home.dir().getChildFile ("planted.txt");
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> plant;
    };
    // Each case plants something at the name ".keldra-update.part". The download must not write
    // through it, follow it or delete it.
    const Case cases[] = {
        { "a link to a file", [&] (const juce::File& at) { return victim.createSymbolicLink (at, true); } },
        { "a link to nothing", [&] (const juce::File& at) { return planted.createSymbolicLink (at, true); } },
        { "a file", [] (const juce::File& at) { return at.replaceWithText ("someone else's"); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        downloads.deleteRecursively();
        downloads.createDirectory();
        ASSERT_TRUE (victim.replaceWithText ("mine"));
        // Keeps planted absent, so the second case's link points at nothing. Writing through that
        // link would create planted.
        planted.deleteFile();
        const auto at = downloads.getChildFile (".keldra-update.part");
        ASSERT_TRUE (c.plant (at));
        check = makeCheck (server.base());
        findNewer (url ("/get/setup-9.pkg"), "setup-9.pkg");
        EXPECT_EQ (runDownload(), 2.0f);
        EXPECT_EQ (victim.loadFileAsString(), "mine");
        EXPECT_FALSE (planted.exists());
        // exists() is false for a dangling link, so the link case is checked with isSymbolicLink.
        EXPECT_TRUE (at.exists() || at.isSymbolicLink());
        if (! at.isSymbolicLink())
        {
            EXPECT_EQ (at.loadFileAsString(), "someone else's");
        }
        // The planted entry stays beside the download, which lands under its own name.
        EXPECT_EQ (downloaded(), juce::StringArray ({ ".keldra-update.part", "setup-9.pkg" }));
        EXPECT_FALSE (check->downloadedFile().isSymbolicLink());
        EXPECT_EQ (check->downloadedFile().loadFileAsString().toStdString(), payload (1000));
    }
}

// The app and a plug-in in a host download at once: each writes a file of its own and ends with
// the whole installer under a name of its own, whichever ends first.
TEST_F (UpdateCheckTest, TwoDownloadsAtOnceEachEndWhole)
{
    Server::Gate gates[2];
    std::atomic<int> arrived { 0 };
    server.on ("/dl/KELDRA-9.0.0.pkg", [&] (Server::Connection& c)
               { heldInstaller (gates[std::min (arrived++, 1)], 40000, 20000, true) (c); });
    findNewer (url ("/dl/KELDRA-9.0.0.pkg"));
    auto other = makeCheck (server.base());
    // The swap makes the helper run its check on the second object, then swaps back.
    std::swap (check, other);
    findNewer (url ("/dl/KELDRA-9.0.0.pkg"));
    std::swap (check, other);

    // Starts both downloads and waits until each has received the first half of its answer.
    for (auto* d : { check.get(), other.get() })
    {
        ASSERT_EQ (d->startDownload(), Start::started);
        ASSERT_TRUE (pumpUntil ([&] { return d->progressNow() > 0.0f; }, 10000));
    }
    const auto whole = payload (40000);
    // The first request, and so the first finisher, is expected to be check's, since it started
    // first.
    gates[0].open();
    ASSERT_TRUE (check->waitUntilIdle (10000));
    EXPECT_EQ (check->progressNow(), 2.0f);
    EXPECT_EQ (check->downloadedFile().loadFileAsString().toStdString(), whole);

    gates[1].open();
    ASSERT_TRUE (other->waitUntilIdle (10000));
    pumpMessages (0);
    EXPECT_EQ (other->progressNow(), 2.0f);
    EXPECT_EQ (other->downloadedFile().loadFileAsString().toStdString(), whole);
    // The first download's file is still whole after the second finishes.
    EXPECT_EQ (check->downloadedFile().loadFileAsString().toStdString(), whole);
    // The later finisher takes the "(2)" name instead of overwriting the first.
    EXPECT_EQ (downloaded(), juce::StringArray ({ "KELDRA-9.0.0(2).pkg", "KELDRA-9.0.0.pkg" }));
}

// The installer is at most the manifest's "length" (when it names one), and exactly that.
TEST_F (UpdateCheckTest, TheInstallerIsHeldToTheManifestsLength)
{
    struct Case
    {
        const char* what;
        juce::var length;
        bool serverSaysLength;
        float progress;
    };
    // A numeric "length" must equal the body size. 1000 fails whether or not the server announces
    // a length, and 80000 fails when 40000 bytes arrive. A string "40000" is not usable, so no
    // limit applies.
    for (const auto& c : { Case { "longer than named, length announced", 1000, true, -2.0f },
                           Case { "longer than named, no length announced", 1000, false, -2.0f },
                           Case { "shorter than named", 80000, false, -2.0f },
                           Case { "as named", 40000, true, 2.0f },
                           Case { "no usable length named", "40000", false, 2.0f } })
    {
        SCOPED_TRACE (c.what);
        downloads.deleteRecursively();
        check = makeCheck (server.base());
        // The server always sends 40000 bytes; only whether it announces that length changes.
        server.on ("/get/big.pkg", Server::replyWith (Server::answer (200, payload (40000), {}, c.serverSaysLength)));
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty ("version", "9.0.0");
        object->setProperty ("url", url ("/get/big.pkg"));
        object->setProperty ("length", c.length);
        serveManifest (juce::JSON::toString (juce::var (object.release()), true).toStdString());
        runCheck();
        ASSERT_TRUE (check->hasFound());
        EXPECT_EQ (runDownload(), c.progress);
        EXPECT_EQ (downloaded().size(), c.progress > 0.0f ? 1 : 0);
    }
}

// A download killed midway leaves its temporary file; the next start clears it, but never the
// one a download in another process is still writing, which ends whole. Nothing else in Downloads
// is touched.
TEST_F (UpdateCheckTest, AStartClearsWhatKilledDownloadsLeftButNoRunningOne)
{
    Server::Gate gates[2];
    // Declared after gates, so it is destroyed first. It opens both gates while they still exist,
    // letting held answers finish.
    const juce::ScopeGuard letAnswersEnd { [&] { gates[0].open(); gates[1].open(); } }; // before the gates go
    std::atomic<int> arrived { 0 };
    server.on ("/dl/KELDRA-9.0.0.pkg", [&] (Server::Connection& c)
               { heldInstaller (gates[std::min (arrived++, 1)], 40000, 20000, true) (c); });
    serveManifest (manifest ("9.0.0", url ("/dl/KELDRA-9.0.0.pkg")));
    downloads.createDirectory();
    // Names outside the installer's temporary pattern. The sweep must leave each one unchanged.
    const juce::StringArray others { ".keldra-update.part", "KELDRA-8.0.0.pkg", "notes.kdwrite" };
    for (const auto& name : others)
        ASSERT_TRUE (downloads.getChildFile (name).replaceWithText ("someone else's"));
    const auto victim = home.dir().getChildFile ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("mine"));
    // A link and a FIFO at names shaped like temporary files. Both must survive the sweep, and the
    // victim behind the link must keep its content.
    ASSERT_TRUE (victim.createSymbolicLink (downloads.getChildFile (".link.pkg.0123.kdwrite"), true));
    ASSERT_EQ (::mkfifo (downloads.getChildFile (".fifo.pkg.0123.kdwrite").getFullPathName().toRawUTF8(), 0600), 0);

    // The temporary files of running downloads, once each holds the first part of the installer.
    const auto partials = [&]
    {
        juce::StringArray names;
        for (const auto& name : downloaded())
            if (name.startsWith (".KELDRA-9.0.0.pkg.") && downloads.getChildFile (name).getSize() > 0)
                names.add (name);
        return names;
    };
    const auto waitFor = [&] (int count)
    {
        // Polls for up to 3000 × 10 ms, that is 30 seconds.
        for (int i = 0; i < 3000 && partials().size() < count; ++i)
            juce::Thread::sleep (10);
        return partials().size() == count;
    };

    juce::ChildProcess killed, running;
    // A child process of this test binary that runs downloadInThisProcess.
    ASSERT_TRUE (startDownloadProcess (killed, server.base(), downloads));
    ASSERT_TRUE (waitFor (1));
    const auto leftover = partials()[0];
    ASSERT_TRUE (startDownloadProcess (running, server.base(), downloads)); // its own start sweeps
    ASSERT_TRUE (waitFor (2));
    // Killing the first process leaves its partial file behind with no owner.
    ASSERT_TRUE (killed.kill());
    killed.waitForProcessToFinish (10000);
    ASSERT_FALSE (killed.isRunning());
    auto live = partials();
    live.removeString (leftover);
    ASSERT_EQ (live.size(), 1);

    // Constructing the check alone runs the sweep. It removes the killed run's file but not the
    // one the running process still writes.
    check = makeCheck (server.base()); // a later start
    EXPECT_FALSE (downloads.getChildFile (leftover).exists());
    EXPECT_TRUE (downloads.getChildFile (live[0]).existsAsFile());
    for (const auto& name : others)
    {
        EXPECT_EQ (downloads.getChildFile (name).loadFileAsString(), "someone else's") << name;
    }
    EXPECT_TRUE (downloads.getChildFile (".link.pkg.0123.kdwrite").isSymbolicLink());
    EXPECT_TRUE (downloads.getChildFile (".fifo.pkg.0123.kdwrite").exists());
    EXPECT_EQ (victim.loadFileAsString(), "mine");

    gates[1].open();
    ASSERT_TRUE (running.waitForProcessToFinish (30000));
    EXPECT_EQ (running.getExitCode(), 0u);
    // The child prints the path of the file it placed.
    const auto placed = juce::File (running.readAllProcessOutput());
    EXPECT_EQ (placed, downloads.getChildFile ("KELDRA-9.0.0.pkg"));
    EXPECT_EQ (placed.loadFileAsString().toStdString(), payload (40000));
    // The finished download's temporary file is gone once the installer is in place.
    EXPECT_FALSE (downloads.getChildFile (live[0]).exists());
}
