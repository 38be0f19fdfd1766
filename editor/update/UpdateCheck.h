#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace kd
{
// The editor's update worker ("kd-update"): fetches the manifest "/keldra/latest.json" from the
// update server and records a newer version; on request downloads the installer into the Downloads
// folder and has its folder shown. It never talks to the page: the editor's timer reads what it
// left. Starts, the download request and the timer's reads happen on the message thread; run() on
// the worker thread.
class UpdateCheck : private juce::Thread
{
public:
    // How the last check ended, for the "Check for Updates…" box.
    enum class Outcome
    {
        none, // no check has ended yet
        newer,
        notNewer,
        failed // no answer, not a manifest, or a manifest without a version and an address
    };

    enum class Start
    {
        started,
        busy, // the thread runs: the request is ignored
        noServer, // no base address: no request is made
        nothingFound, // a download before a newer version is known
        alreadyFound // a check once a newer version is known: there is nothing more to ask
    };

    struct Found
    {
        juce::String version, notes;

        // The page's kdUpdate: {version, notes}.
        juce::var payload() const;
    };

    // Opens a folder in the desktop's file manager (the editor's launcher). It is copied into a
    // message posted to the message thread, so it must not hold the editor or this worker.
    using RevealFolder = std::function<void (const juce::File& folder)>;

    // The base address is the server's root ("https://host"); empty means this build has no update
    // server. The installer goes into downloadsFolder, where what killed downloads left is removed.
    UpdateCheck (juce::String baseAddress, juce::File downloadsFolder, RevealFolder revealFolder);

    // Cancels an open request and waits for the run to end by itself.
    ~UpdateCheck() override;

    // The base address the editor passes: the settings value "kdUpdateBase" when it is not empty,
    // else the build's KELDRA_UPDATE_BASE.
    static juce::String chooseBase (const juce::String& fromSettings);

    bool hasServer() const { return base.isNotEmpty(); }

    // Editor construction and "Check for Updates…".
    Start startCheck();

    // kdGetUpdate: downloads the installer of the newer version found.
    Start startDownload();

    bool isRunning() const { return isThreadRunning(); }

    // Blocks until the thread is not running, or the time runs out; true when it is not running.
    bool waitUntilIdle (int timeoutMs) const { return waitForThreadToExit (timeoutMs); }

    bool hasFound() const { return found.load(); }

    // The newer version and its notes, read under the lock; none until one was found (kdUpdate).
    std::optional<Found> foundVersion() const;

    Outcome lastCheck() const { return outcome.load(); }

    // The download's progress for the timer's "dl": none while idle (-1); 0 to 0.999 running, 0.5
    // without a length; 2 downloaded, -2 failed. An end value is handed out once: the first read
    // returns it to idle.
    std::optional<float> takeProgress();

    // The progress as it stands, without handing anything out.
    float progressNow() const { return progress.load(); }

    // The installer's full path after a successful download, else the empty file.
    juce::File downloadedFile() const;

private:
    void run() override;
    void fetchManifest();
    void downloadInstaller();

    // Streams the installer into a new file beside target; where it landed, or none.
    std::optional<juce::File> receiveInstaller (const juce::String& url, juce::int64 expected, const juce::File& target);

    // A GET that answered with a 2xx status, after following at most 5 redirects ourselves, each
    // to an address that isFetchable allows; none otherwise. The stream can be cancelled from the
    // destructor while it is open.
    using Request = std::unique_ptr<juce::WebInputStream, std::function<void (juce::WebInputStream*)>>;
    Request openRequest (juce::String address);
    void cancelOpenRequest();

    const juce::String base;
    const juce::File downloads;
    const RevealFolder reveal;

    std::atomic<float> progress { -1.0f };
    std::atomic<int> mode { 0 }; // 0 fetch the manifest, 1 download the installer
    std::atomic<bool> found { false };
    std::atomic<Outcome> outcome { Outcome::none };

    // Guards the five texts.
    mutable juce::CriticalSection lock;
    juce::String foundVersionText, foundUrl, releaseNotes, fileName;
    juce::int64 foundLength = 0; // the manifest's "length" of the installer; 0 when it names none
    juce::File downloaded;

    std::mutex streamLock;
    juce::WebInputStream* openStream = nullptr; // under streamLock

    JUCE_DECLARE_NON_COPYABLE (UpdateCheck)
};
} // namespace kd
