#pragma once

#include "ChainEngine.h"
#include "Realtime.h"
#include "processor/BlockPlayer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class ChainProcessor;

// The app's session and file-player state, and its disk operations. Exists only in the app:
// kd::createProcessor gives it to the processor as its player in the standalone wrapper.
//
// Threads: everything here runs on the message thread, except playInto and rolling (the audio
// thread) and the bounce worker. The audio thread reads playAudio and the player atomics; the
// worker reads fileAudio and fileRate in place. So the buffers are replaced only while audio
// processing is suspended and never while `exporting` is set. No lock guards the shell.
class StandaloneShell final : public kd::BlockPlayer
{
public:
    StandaloneShell();
    ~StandaloneShell() override;

    // The shell `processor` plays through; null in the plug-in.
    static StandaloneShell* of (ChainProcessor& processor);
    static const StandaloneShell* of (const ChainProcessor& processor);

    // One row of the sessions list.
    struct SessionInfo
    {
        juce::String name;    // what the list shows
        juce::String key;     // what the page sends back to open it
        juce::String folder;  // the session folder's name on disk
        juce::String version; // the version file's name without extension
        juce::String file;    // file name of the audio the version refers to, empty when none
        juce::int64 date = 0; // modification time, ms since 1970; 0 when unreadable
    };
    struct ByNewest
    {
        static int compareElements (const SessionInfo& a, const SessionInfo& b)
        {
            return a.date > b.date ? -1 : (a.date < b.date ? 1 : 0);
        }
    };

    // The sessions root, Music/KELDRA/Sessions, fixed at first use; not created here.
    static const juce::File& sessionsRootRef();
    static juce::File folderFor (const juce::String& folderName);
    static juce::File fileFor (const juce::String& folderName, const juce::String& versionName);
    // The folder's own version file, else its only one; else no file.
    static juce::File sessionFileIn (const juce::File& folder);
    static juce::String suggestedNewName();
    static juce::String displayName (const juce::String& folder, const juce::String& version);

    // The "KDSESSION" element of the current state around the rig text.
    std::unique_ptr<juce::XmlElement> sessionXml (const juce::String& rigText) const;
    // Writes the current version file; false when no session is named or the write fails.
    bool saveSession (const juce::String& rigText);
    // Names a new session under a free folder name and empties the player; writes nothing.
    // The player must be suspended by the caller when it may hold audio.
    void newSession (const juce::String& name);
    // The next numbered backup of the current version, then pruning to `keep` since backupFloor.
    void writeBackup (const juce::String& rigText, int keep);
    // Every version file under the root, newest first.
    juce::Array<SessionInfo> listSessions() const;
    // Removes what saves killed part-way left in the folders the app writes to.
    void removeLeftoverWrites();
    // Moves version files of the older flat layout into folders of their own. Their audio is
    // copied into the new Imports folders on a thread of its own, so start-up never waits for a
    // large file, and only when the import would load it and the disk keeps room to spare after
    // the copy; until a copy is whole, or without one, the session opens its audio where it is.
    void moveFlatSessions();
    // Waits for those copies (destruction cancels them instead).
    void finishFlatCopies();

    // Unloads the audio. The caller suspends audio processing around it.
    void clearFile();
    // Builds playAudio for `rate` and recomputes the sample window; the playhead stays.
    void rebuildPlayback (double rate);
    // The length limit: the most samples per channel a file, or its playback copy, may hold
    // (512 MiB for two channels of floats).
    static constexpr juce::int64 maxSamples = juce::int64 (1) << 26;
    // Samples per channel of the playback copy of `n` file samples, before the limit; 0 when
    // either rate is not a positive number.
    static juce::int64 playbackLength (juce::int64 n, double fileRate, double rate);
    // `file` at `rate`: an exact copy at equal rates, else resampled (at most maxSamples, the
    // file's start when it would need more); empty when either rate is not a positive number.
    // Allocates; throws when memory runs out.
    static juce::AudioBuffer<float> playbackCopy (const juce::AudioBuffer<float>& file, double fileRate, double rate);
    // The device's rate changed: rebuild and keep the play position in seconds.
    void moveToRate (double rate) override;
    // The trim window in samples from trimA and trimB.
    void updateTrimWindow();

    // Transport, from the page's events (message thread; atomics only).
    void play (bool on);
    void stop();
    void seek (double seconds);
    void setTrim (double a, double b);

    // Audio thread: plays the trimmed file into the block when a file is loaded.
    void playInto (juce::AudioBuffer<float>& buffer) noexcept KD_NONBLOCKING override;
    // Whether the app's reference timecode runs: the player's state while a file is loaded.
    bool rolling() const noexcept KD_NONBLOCKING override { return playLength.load() > 0 ? playing.load() : true; }

    // Starts the bounce worker on [start, end) of fileAudio with its own copy of the engine
    // record. Returns false, with nothing started, while a bounce runs; a worker that cannot start
    // ends the bounce as failed (-2).
    bool startExport (const juce::File& target, bool aiff, int bits, juce::int64 start, juce::int64 end,
                      const kd::ChainEngine::Params& params, bool headL, bool headR);

    // How the bounce has its render memory (a float array, or null when it cannot be had) and
    // the stream its writer writes into the checked file through (empty, or a null stream: straight); tests replace
    // them to force failures.
    using Allocate = std::function<std::unique_ptr<float[]> (std::size_t samples)>;
    Allocate renderAllocator;
    std::function<std::unique_ptr<juce::OutputStream> (juce::OutputStream& file)> openBounceStream;
    // The bytes free on the disk that holds a folder, as the flat-session copies ask it; tests
    // replace it to stand for a full disk.
    std::function<juce::int64 (const juce::File& folder)> bytesFreeOn = [] (const juce::File& folder) { return folder.getBytesFreeOnVolume(); };

    // Fields, as the rest of the app reads and writes them.
    std::atomic<float> exportProgress { -1.0f }; // -1 idle, 0..1 running, 2 done, -2 failed
    juce::String exportedPath;
    juce::String exportProblem; // why the last bounce failed; written before exportProgress is -2
    juce::AudioFormatManager formatManager;
    juce::AudioBuffer<float> fileAudio; // the file at its own rate, two channels
    juce::AudioBuffer<float> playAudio; // the file at playRate, two channels
    double fileRate = 48000.0;
    double playRate = 48000.0;
    juce::String audioPath;
    juce::String pendingAudioPath;
    // The audio a version file named that did not load when it was opened: written back as it
    // was, with its trim, until other audio is loaded or another session starts.
    struct KeptAudio
    {
        juce::String path;
        double trimA = 0.0, trimB = 0.0;
    };
    KeptAudio keptAudio;
    juce::String sessionFolder;
    juce::String sessionName;
    juce::String waveJson;
    juce::String importProblem;
    int backupFloor = 0;
    std::uint64_t savedSignature = 0;
    bool saved = false;
    std::atomic<bool> playing { false };
    std::atomic<bool> looping { false };
    std::atomic<juce::int64> playhead { 0 };
    std::atomic<juce::int64> playLength { 0 };
    double trimA = 0.0, trimB = 0.0;
    double pendingTrimA = 0.0, pendingTrimB = 0.0;
    std::atomic<juce::int64> trimStart { 0 }, trimEnd { 0 };
    std::thread exportThread;
    std::atomic<bool> exporting { false };
    std::atomic<bool> exportCancel { false }; // set by destruction: a running bounce and the flat-file copies stop
    std::thread flatCopyThread;

    static_assert (std::atomic<juce::int64>::is_always_lock_free && std::atomic<float>::is_always_lock_free);

    StandaloneShell (const StandaloneShell&) = delete;
    StandaloneShell& operator= (const StandaloneShell&) = delete;
};
