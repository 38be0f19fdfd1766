/*
 * Renders a bounce of the loaded file's trimmed region through a fresh stereo chain on a worker
 * thread, then writes it as WAV or AIFF. startBounce reads the parameters, audio heads and trim
 * window from the processor and shell and hands them to StandaloneShell::startExport, which runs
 * render on exportThread. render reports through the shell's exportProgress, exportCancel,
 * exportProblem and exportedPath. Progress runs 0 to 0.05 in pre-roll and up to 0.95 while
 * rendering, then ends on 2 for success or -2 for failure; exporting is cleared only after that
 * final value is stored.
 */
#include "Bounce.h"

#include "SamplePosition.h"
#include "SessionNames.h"
#include "StandaloneShell.h"
#include "StereoChain.h"
#include "common/UserFolders.h"
#include "processor/ChainProcessor.h"
#include "common/CheckedWrite.h"
#include "processor/ReelStore.h"

#include <cmath>

namespace
{
// The number of samples between parameter refreshes and cancel checks, in both the pre-roll and
// the render loop.
constexpr int kBlock = 512;

// The stream the format's writer owns and deletes: it forwards to the checked file, which the
// worker keeps, so the file is committed only after the writer has closed it.
class Forward final : public juce::OutputStream
{
public:
    explicit Forward (juce::OutputStream& f) : file (f) {}
    void flush() override { file.flush(); }
    bool setPosition (juce::int64 position) override { return file.setPosition (position); }
    juce::int64 getPosition() override { return file.getPosition(); }
    bool write (const void* data, size_t bytes) override { return file.write (data, bytes); }

private:
    // Held by reference: the CheckedFile in render must outlive the writer, which render resets
    // before it checks or commits the file.
    juce::OutputStream& file;
};

// A vari-speed reel as the processor has one: the heap, silent from the start.
std::unique_ptr<float[]> reelStorage (std::size_t samples)
{
    // The allocation may come back null; render then attaches no reel to that engine.
    auto reel = kd::ReelStore::allocateOnHeap (samples);
    if (reel != nullptr)
        std::fill_n (reel.get(), samples, 0.0f);
    return reel;
}

// A sample range from start up to end in fileAudio; render refuses it when it is empty or runs
// past the buffer.
struct Region
{
    juce::int64 start, end;
};

// Each call makes a new format object, so the writer and the read-back check each own theirs;
// false gives WAV.
std::unique_ptr<juce::AudioFormat> formatFor (bool aiff)
{
    if (aiff)
        return std::make_unique<juce::AiffAudioFormat>();
    return std::make_unique<juce::WavAudioFormat>();
}

// Whether the written file opens and holds the frames written.
bool readsBack (const juce::File& file, bool aiff, int frames)
{
    const auto format = formatFor (aiff);
    auto in = std::make_unique<juce::FileInputStream> (file);
    if (! in->openedOk())
        return false;
    // The reader takes over the released stream; a file no reader opens fails the check.
    const std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (in.release(), true));
    // The frame count must match exactly and there must be two channels, so a short or wrongly
    // sized file fails here.
    return reader != nullptr && reader->lengthInSamples == frames && reader->numChannels == 2;
}

// The worker's whole run; returns the progress it ends on (2 or -2), with the reason for a
// failure in the shell's exportProblem.
float render (StandaloneShell& shell, const juce::File& target, bool aiff, int bits, Region region,
              const kd::ChainEngine::Params& params, bool headL, bool headR)
{
    // Denormals are flushed for the whole run, so the chain's decaying tails do not fall into slow
    // denormal arithmetic.
    const juce::ScopedNoDenormals noDenormals;
    const double fs = shell.fileRate;
    const auto& audio = shell.fileAudio;
    const auto length = region.end - region.start;
    const auto cancelled = [&] { return shell.exportCancel.load(); };
    const auto failed = [&] (const juce::String& why)
    {
        shell.exportProblem = why;
        return -2.0f;
    };
    // Refused before anything is allocated: an empty or reversed region, a rate that is zero,
    // negative or NaN (the negated comparison catches NaN), a region past the buffer's end, or
    // fewer than two channels.
    if (length <= 0 || ! (fs > 0.0) || region.end > audio.getNumSamples() || audio.getNumChannels() < 2)
        return failed ("no audio to print");

    // The reels outlive the chain that points at them.
    std::unique_ptr<float[]> reels[2];
    // A chain of its own, prepared at the file's rate, so the bounce starts from fresh state.
    auto chain = std::make_unique<kd::StereoChain>();
    chain->prepare (fs);
    kd::ChainEngine* engines[] = { &chain->engine1, &chain->engine2 };

    // Vari-speed counts as on when it is more than 0.001 away from 100. Only then are reels
    // attached, and the pre-roll is skipped.
    const bool variSpeed = std::abs (params.variSpeed - 100.0) > 0.001;
    if (variSpeed)
    {
        // Reel length in samples is reelSeconds times the rate, truncated; for example, 2 s at 48
        // kHz would give 96000. At 255 samples or fewer, no reel is attached.
        const double samples = std::trunc (chain->engine1.printStore().reelSeconds * fs);
        for (int e = 0; e < 2 && samples > 255.0; ++e)
            if ((reels[e] = reelStorage ((std::size_t) samples)))
                engines[e]->printStore().attachReel (reels[e].get(), (std::size_t) samples);
    }

    // Pre-roll: silence until the synchroniser has held LOCK for 3 s, at most 15 s.
    if (params.servoEngaged && ! params.dropSync && ! variSpeed)
    {
        // P caps the pre-roll at 15 s of samples, and Q is the 3 s of unbroken lock required; at
        // 48 kHz, P = 720000 and Q = 144000.
        const auto P = (juce::int64) (15.0 * fs), Q = (juce::int64) (3.0 * fs);
        juce::int64 fed = 0, locked = 0;
        while (fed < P && locked < Q)
        {
            if (cancelled())
                return failed ("cancelled");
            chain->setParams (params, headL, headR);
            for (int i = 0; i < kBlock && fed < P && locked < Q; ++i, ++fed)
            {
                double l = 0.0, r = 0.0;
                chain->processSample (0.0, 0.0, l, r);
                // Any sample out of lock resets the count, so only Q locked samples in a row end
                // the pre-roll. Nothing from the pre-roll is kept.
                locked = chain->engine1.locked() ? locked + 1 : 0;
            }
            shell.exportProgress.exchange ((float) (fed * 0.05 / P));
        }
    }

    // The tail after the region is 0.5 s, plus park in milliseconds, plus 3 s when feedback
    // exceeds 0.01. For example, park 200 with feedback gives 3.7 s, which is 177600 samples at 48
    // kHz.
    const double tailSeconds = 0.5 + params.park / 1000.0 + (params.feedback > 0.01 ? 3.0 : 0.0);
    const auto total = (juce::int64) (fs * tailSeconds) + length;
    // N sizes the buffers and indexes them as an int, so a total above the int range is refused
    // rather than truncated.
    if (total > std::numeric_limits<int>::max())
        return failed ("too long to print");
    const auto N = (int) total;
    std::unique_ptr<float[]> out[2] = { shell.renderAllocator ((size_t) N), shell.renderAllocator ((size_t) N) };
    if (out[0] == nullptr || out[1] == nullptr)
        return failed ("not enough memory");

    const auto* inL = audio.getReadPointer (0) + region.start;
    const auto* inR = audio.getReadPointer (1) + region.start;
    // skip becomes the chain's latency in samples; that many leading output samples are dropped
    // from the file.
    int skip = 0;
    for (int h0 = 0; h0 < N; h0 += kBlock)
    {
        if (cancelled())
            return failed ("cancelled");
        chain->setParams (params, headL, headR);
        const int end = std::min (N, h0 + kBlock);
        for (int h = h0; h < end; ++h)
        {
            double l = 0.0, r = 0.0;
            // Past the region's length the chain is fed silence, so the tail holds the chain's
            // decay.
            const bool inside = h < length;
            chain->processSample (inside ? inL[h] : 0.0, inside ? inR[h] : 0.0, l, r);
            out[0][(size_t) h] = (float) l;
            out[1][(size_t) h] = (float) r;
        }
        // Latency is read once, after the first block; for example, 0.0125 s at 48 kHz rounds to
        // 600 samples.
        if (h0 == 0)
            skip = (int) std::lround (chain->engine1.latency() * fs);
        shell.exportProgress.exchange ((float) (0.05 + 0.9 * end / N));
    }
    // The reels are detached before the chain is destroyed and freed after it, so no engine is
    // left holding a freed reel.
    for (auto* engine : engines)
        engine->printStore().detachReel();
    chain.reset();
    for (auto& reel : reels)
        reel.reset();

    // Written beside the target and moved over it only once the file is whole and reads back
    // with every frame.
    kd::CheckedFile file (target);
    if (! file.openedOk())
        return failed (file.failure().reason());
    // openBounceStream, when set, supplies the stream over the checked file; otherwise Forward
    // wraps it, so the writer can own and delete its stream while render keeps the CheckedFile.
    std::unique_ptr<juce::OutputStream> stream = shell.openBounceStream ? shell.openBounceStream (file) : nullptr;
    if (stream == nullptr)
        stream = std::make_unique<Forward> (file);
    const auto format = formatFor (aiff);
    auto writer = format->createWriterFor (stream, juce::AudioFormatWriterOptions {}.withSampleRate (fs).withNumChannels (2).withBitsPerSample (bits));
    // A bit depth or rate that the format cannot write gives no writer and fails the bounce.
    if (writer == nullptr)
        return failed ("format refused");
    // The frame count readsBack must find: N minus the latency skip, floored at 0. For example, N
    // = 500000 with skip 600 gives 499400.
    const auto frames = std::max (0, N - skip);
    bool ok = true;
    // Writes chunks of at most 65536 frames starting at skip, checking for cancel between chunks;
    // the first failed write stops the loop.
    for (int from = skip; ok && from < N; from += 65536)
    {
        if (cancelled())
            return failed ("cancelled");
        const float* channels[] = { out[0].get() + from, out[1].get() + from };
        ok = writer->writeFromFloatArrays (channels, 2, std::min (65536, N - from));
    }
    writer.reset(); // writes the header's final sizes
    // A cancel that arrives during the last write still fails the bounce before anything is
    // committed.
    if (cancelled())
        return failed ("cancelled");
    // A failed write or an error recorded by the checked file both fail the bounce with the file's
    // reason.
    if (! ok || file.failure().error != 0)
        return failed (file.failure().reason());
    if (! readsBack (file.pendingFile(), aiff, frames))
        return failed ("the file did not read back whole");
    if (const auto committed = file.commit(); ! committed.ok)
        return failed (committed.reason());
    // exportedPath is set only on success, just before the worker publishes progress 2.
    shell.exportedPath = target.getFullPathName();
    return 2.0f;
}
} // namespace


bool StandaloneShell::startExport (const juce::File& target, bool aiff, int bits, juce::int64 start, juce::int64 end,
                                   const kd::ChainEngine::Params& params, bool headL, bool headR)
{
    // A running bounce refuses a new one, and the caller reads false as nothing started.
    if (exporting.load())
        return false;
    // A finished worker has already stored its progress and cleared exporting, so this join only
    // waits for its thread to exit.
    if (exportThread.joinable())
        exportThread.join(); // finished: exporting is cleared last
    // State is reset before the thread starts, so a watcher never sees the previous run's problem
    // or progress while exporting is set.
    exporting = true;
    exportProblem = {};
    exportProgress.exchange (0.0f);
    const auto finish = [this] (float progress)
    {
        exportProgress.exchange (progress);
        exporting = false;
    };
    try
    {
        // The lambda copies every argument, including the Params record. Any exception from render
        // is swallowed, and the run ends at -2.
        exportThread = std::thread ([=, this] {
            float result = -2.0f;
            try
            {
                result = render (*this, target, aiff, bits, { start, end }, params, headL, headR);
            }
            catch (...)
            {
            }
            finish (result);
        });
    }
    catch (...)
    {
        // If the thread cannot be started, watchers see the same end as a failed render: progress
        // -2 with exporting cleared.
        finish (-2.0f);
    }
    return true;
}

namespace kd
{
std::optional<BounceChooser> bounceChooser (const StandaloneShell& shell, bool aiff)
{
    if (shell.audioPath.isEmpty() || shell.exporting.load())
        return std::nullopt;
    // A named session gets its own Bounces folder; without one the folder is Music/KELDRA/Bounces.
    const auto folder = shell.sessionName.isNotEmpty() ? StandaloneShell::folderFor (shell.sessionFolder).getChildFile ("Bounces")
                                                       : folders::music().getChildFile ("KELDRA").getChildFile ("Bounces");
    folder.createDirectory();
    const auto extension = aiff ? ".aif" : ".wav";
    // The wildcard is "*" plus the same extension, for example *.aif for AIFF.
    return BounceChooser { "Bounce", folder.getChildFile (session::legalName (shell.sessionName) + extension), juce::String ("*") + extension };
}

bool startBounce (ChainProcessor& processor, StandaloneShell& shell, const juce::File& chosen, bool aiff, int bits)
{
    if (chosen == juce::File() || shell.exporting.load())
        return false;
    // A head counts as on when its raw value is above 0.5.
    const bool headL = processor.apvts.getRawParameterValue (kd::paramid::headL)->load() > 0.5f;
    const bool headR = processor.apvts.getRawParameterValue (kd::paramid::headR)->load() > 0.5f;
    kd::ChainEngine::Params params;
    processor.fillParams (params);

    const auto length = (juce::int64) shell.fileAudio.getNumSamples();
    juce::int64 a = 0, b = length;
    // The trim ends are in seconds and become samples at the file's rate, with tb clamped no lower
    // than ta. For example, trimA 1.5 and trimB 4.0 at 44100 give 66150 to 176400. An unset or
    // reversed trim, or one that clamps to nothing, bounces the whole file.
    if (shell.fileRate > 0.0 && shell.trimA < shell.trimB)
    {
        const auto ta = clampedSamples (std::round (shell.trimA * shell.fileRate), 0, length);
        const auto tb = clampedSamples (std::round (shell.trimB * shell.fileRate), ta, length);
        if (ta < tb)
        {
            a = ta;
            b = tb;
        }
    }
    return shell.startExport (chosen, aiff, bits, a, b, params, headL, headR);
}
} // namespace kd
