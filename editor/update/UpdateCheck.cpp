#include "UpdateCheck.h"

#include "UpdateAddress.h"
#include "VersionOrder.h"
#include "common/CheckedWrite.h"
#include "common/Log.h"
#include "common/UntrustedJson.h"
#include "common/Version.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kd
{
namespace
{
    constexpr const char* buildBase = KELDRA_UPDATE_BASE;
    constexpr int connectTimeoutMs = 4000;
    constexpr int maxRedirects = 5;
    constexpr size_t maxManifestBytes = 64 * 1024;
    constexpr int chunkBytes = 16384;
    constexpr const char* fallbackName = "KELDRA-update.pkg";
    constexpr juce::int64 maxInstallerBytes = juce::int64 (1) << 30;

    // The manifest's "length": a whole number of bytes within the limit, else none (0).
    juce::int64 lengthMember (const juce::var& object)
    {
        const auto v = object.getProperty ("length", {});
        if (! (v.isInt() || v.isInt64() || v.isDouble()))
            return 0;
        const double d = v;
        return d >= 1.0 && d <= (double) maxInstallerBytes && juce::exactlyEqual (std::floor (d), d) ? (juce::int64) d : 0;
    }

    juce::String textMember (const juce::var& object, const char* name)
    {
        const auto& value = object[name];
        return value.isString() ? value.toString() : juce::String();
    }

    // A name from the network, usable inside the Downloads folder or empty. A leading '~' would
    // make the framework read it as a home folder ("~root" is /root), a leading '.' hides it or
    // climbs out, a separator leaves the folder.
    juce::String safeFileName (const juce::String& text)
    {
        const auto unusable = [] (const juce::String& s)
        { return s.isEmpty() || s.startsWithChar ('.') || s.startsWithChar ('~'); };
        const auto trimmed = text.trim();
        if (unusable (trimmed) || trimmed.containsAnyOf ("/\\"))
            return {};
        const auto legal = juce::File::createLegalFileName (trimmed);
        return unusable (legal) ? juce::String() : legal;
    }

    // The idle value, -1, give or take a rounding.
    bool isIdle (float p)
    {
        const auto tolerance = std::max (1.0f, std::abs (p)) * std::numeric_limits<float>::epsilon();
        return std::abs (p + 1.0f) <= std::max (std::numeric_limits<float>::min(), tolerance);
    }
} // namespace

UpdateCheck::UpdateCheck (juce::String baseAddress, juce::File downloadsFolder, RevealFolder revealFolder)
    : juce::Thread ("kd-update"),
      base (baseAddress.trim().trimCharactersAtEnd ("/")),
      downloads (std::move (downloadsFolder)),
      reveal (std::move (revealFolder))
{
    // A download killed midway (the app or a host quit, crashed) leaves its temporary file; every
    // editor's start clears those, in the app and the plug-in alike, but not one still written.
    removeAbandonedWrites (downloads);
}

UpdateCheck::~UpdateCheck()
{
    // Killing the thread would leave this worker's lock or the log's lock held and the partial file
    // in place: ask it to stop, end a blocking read, and let the run finish on its own.
    signalThreadShouldExit();
    cancelOpenRequest();
    stopThread();
}

juce::String UpdateCheck::chooseBase (const juce::String& fromSettings)
{
    return fromSettings.trim().isNotEmpty() ? fromSettings.trim() : juce::String (buildBase);
}

UpdateCheck::Start UpdateCheck::startCheck()
{
    if (! hasServer())
        return Start::noServer;
    if (found)
        return Start::alreadyFound;
    if (isThreadRunning())
        return Start::busy;
    mode = 0;
    return startThread (juce::Thread::Priority::normal) ? Start::started : Start::busy;
}

UpdateCheck::Start UpdateCheck::startDownload()
{
    if (isThreadRunning())
        return Start::busy;
    {
        const juce::ScopedLock hold (lock);
        if (foundUrl.isEmpty())
            return Start::nothingFound;
    }
    progress = 0.0f;
    mode = 1;
    return startThread (juce::Thread::Priority::normal) ? Start::started : Start::busy;
}

std::optional<UpdateCheck::Found> UpdateCheck::foundVersion() const
{
    if (! found)
        return {};
    const juce::ScopedLock hold (lock);
    return Found { foundVersionText, releaseNotes };
}

juce::var UpdateCheck::Found::payload() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("version", version);
    o->setProperty ("notes", notes);
    return juce::var (o);
}

std::optional<float> UpdateCheck::takeProgress()
{
    auto p = progress.load();
    if (isIdle (p))
        return {};
    // Only the end value just read goes back to idle: a worker that wrote since keeps its value.
    if (std::abs (p) > 1.5f)
        progress.compare_exchange_strong (p, -1.0f);
    return p;
}

juce::File UpdateCheck::downloadedFile() const
{
    const juce::ScopedLock hold (lock);
    return downloaded;
}

void UpdateCheck::run()
{
    if (mode == 0)
        fetchManifest();
    else
        downloadInstaller();
}

void UpdateCheck::fetchManifest()
{
    auto stream = openRequest (base + "/keldra/latest.json");
    if (stream == nullptr)
    {
        outcome = Outcome::failed;
        return;
    }

    // At most one byte more than a manifest may hold, so an oversized one is seen as such.
    juce::MemoryOutputStream text;
    char buffer[4096];
    while (! threadShouldExit() && text.getDataSize() <= maxManifestBytes)
    {
        const auto room = maxManifestBytes + 1 - text.getDataSize();
        const int n = stream->read (buffer, (int) std::min (sizeof (buffer), room));
        if (n <= 0)
            break;
        text.write (buffer, (size_t) n);
    }
    const auto size = text.getDataSize();
    if (threadShouldExit() || stream->isError() || size == 0 || size > maxManifestBytes)
    {
        outcome = Outcome::failed;
        return;
    }

    const auto manifest = parseUntrustedJson (text.toUTF8(), 8, maxManifestBytes);
    const auto version = textMember (manifest, "version");
    const auto url = textMember (manifest, "url");
    if (! manifest.isObject() || version.isEmpty() || url.isEmpty())
    {
        outcome = Outcome::failed;
        return;
    }
    if (! versions::isNewer (version, kVersionText))
    {
        outcome = Outcome::notNewer;
        return;
    }

    {
        const juce::ScopedLock hold (lock);
        foundVersionText = version;
        foundUrl = url;
        releaseNotes = textMember (manifest, "notes");
        fileName = textMember (manifest, "filename");
        foundLength = lengthMember (manifest);
    }
    found = true;
    Log::get().write ("EVENT  update available: " + version + " (running " + kVersionText + ")");
    outcome = Outcome::newer;
}

void UpdateCheck::downloadInstaller()
{
    juce::String url, name;
    juce::int64 expected = 0;
    {
        const juce::ScopedLock hold (lock);
        url = foundUrl;
        name = fileName;
        expected = foundLength;
    }
    if (name = safeFileName (name); name.isEmpty())
        name = safeFileName (url.fromLastOccurrenceOf ("/", false, false));
    if (name.isEmpty())
        name = fallbackName;

    const auto placed = receiveInstaller (url, expected, downloads.getChildFile (name));
    if (! placed)
    {
        Log::get().write ("EVENT  update download FAILED from " + url);
        progress = -2.0f;
        return;
    }
    const auto& target = *placed;
    {
        const juce::ScopedLock hold (lock);
        downloaded = target;
    }
    Log::get().write ("EVENT  downloaded update -> " + target.getFullPathName());
    juce::MessageManager::callAsync ([show = reveal, folder = target.getParentDirectory()]
                                     {
                                         if (show)
                                             show (folder);
                                     });
    progress = 2.0f;
}

std::optional<juce::File> UpdateCheck::receiveInstaller (const juce::String& url, juce::int64 expected, const juce::File& target)
{
    // A file of this download's own, made new beside the target (another download may be writing
    // its own there), reaches a free name only when it is whole; on any failure it goes with `out`.
    target.getParentDirectory().createDirectory();
    CheckedFile out (target, CheckedFile::Placement::keepExisting);
    if (! out.openedOk())
        return {};
    auto stream = openRequest (url);
    if (stream == nullptr)
        return {};

    // At most the manifest's length (or the limit); a server announcing another length is refused.
    const auto total = stream->getTotalLength();
    const auto limit = expected > 0 ? expected : maxInstallerBytes;
    if (total > limit || (expected > 0 && total >= 0 && total != expected))
        return {};
    juce::int64 received = 0;
    bool written = true;
    juce::HeapBlock<char> buffer (chunkBytes);
    while (written && ! threadShouldExit())
    {
        const int n = stream->read (buffer, chunkBytes);
        if (n <= 0)
            break;
        received += n;
        written = received <= limit && out.write (buffer, (size_t) n);
        progress = total >= 1 ? (float) std::min (0.999, (double) received / (double) total) : 0.5f;
    }

    // A whole answer: no write failed, no stop, the transfer ended without an error (a dropped
    // chunked answer is one), and exactly the length announced.
    const bool whole = written && ! threadShouldExit() && ! stream->isError() && received > 0
                       && (total < 0 || received == total) && (expected == 0 || received == expected);
    stream.reset();
    if (! whole || ! out.commit().ok)
        return {};
    return out.placedFile();
}

UpdateCheck::Request UpdateCheck::openRequest (juce::String address)
{
    const auto release = [this] (juce::WebInputStream* s)
    {
        {
            const std::scoped_lock hold (streamLock);
            if (openStream == s)
                openStream = nullptr;
        }
        delete s;
    };

    for (int redirects = 0;; ++redirects)
    {
        if (! updateAddress::isFetchable (address))
            return { nullptr, release };

        Request stream (new juce::WebInputStream (juce::URL::createWithoutParsing (address), false), release);
        stream->withConnectionTimeout (connectTimeoutMs).withNumRedirectsToFollow (0);
        {
            // The destructor signals before it cancels: either it sees this stream, or this sees
            // its signal.
            const std::scoped_lock hold (streamLock);
            openStream = stream.get();
            if (threadShouldExit())
                stream->cancel();
        }

        if (! stream->connect (nullptr))
            return { nullptr, release };
        const int status = stream->getStatusCode();
        if (status >= 200 && status <= 299)
            return stream;
        if (status < 300 || status > 399 || redirects == maxRedirects)
            return { nullptr, release };
        address = updateAddress::resolve (address, stream->getResponseHeaders()["Location"]);
    }
}

void UpdateCheck::cancelOpenRequest()
{
    const std::scoped_lock hold (streamLock);
    if (openStream != nullptr)
        openStream->cancel();
}
} // namespace kd
