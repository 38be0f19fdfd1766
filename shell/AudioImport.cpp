#include "AudioImport.h"

#include "AppHolder.h"
#include "ScopedSuspend.h"
#include "SessionNames.h"
#include "StandaloneShell.h"
#include "WaveOverview.h"
#include "common/CheckedWrite.h"
#include "common/FixedDecimals.h"
#include "common/Log.h"
#include "common/RegularFile.h"
#include "common/UserFolders.h"
#include "processor/ChainProcessor.h"

namespace kd
{
namespace
{
    const juce::String kCouldNotRead = "KELDRA could not read that file.";

    // What a device can run at; a header claiming more or less is not audio we can play.
    bool isPlayableRate (double rate) { return rate >= 8000.0 && rate <= 768000.0; }

    // The framework's WAV and AIFF readers go through a fixed scratch buffer of this many bytes,
    // whole frames at a time: a larger frame reads no frame per pass, forever, and a frame under a
    // byte divides by zero.
    constexpr juce::int64 kReaderScratchBytes = 480 * 3 * 4;

    // Bits per sample may come from the bytes per second over the rate, rounded down, so a frame
    // can hold up to a bit more per channel than the bits say.
    bool framesFitTheReader (const juce::AudioFormatReader& reader)
    {
        const auto bitsPerFrame = (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample;
        const auto mostFrameBytes = ((juce::int64) reader.numChannels * (reader.bitsPerSample + 1) + 7) / 8;
        return reader.numChannels > 0 && bitsPerFrame >= 8 && mostFrameBytes <= kReaderScratchBytes;
    }

    bool sameContent (const juce::File& a, const juce::File& b)
    {
        if (a.getSize() != b.getSize())
            return false;
        juce::FileInputStream x (a), y (b);
        if (! x.openedOk() || ! y.openedOk())
            return false;
        char bufferA[4096], bufferB[4096];
        for (;;)
        {
            const int n = x.read (bufferA, sizeof (bufferA));
            if (n != y.read (bufferB, sizeof (bufferB)))
                return false;
            if (n <= 0)
                return true;
            if (std::memcmp (bufferA, bufferB, (size_t) n) != 0)
                return false;
        }
    }

    ImportResult refuse (StandaloneShell& shell, const juce::String& text, const Warn& warn)
    {
        shell.importProblem = text;
        Log::get().write ("EVENT  import refused - " + text);
        if (warn)
            warn ("Import", text);
        return {};
    }

    // App: the device moves to the file's rate when it runs at another (a rate it refuses leaves
    // it as the manager chooses); the player then follows the rate the device really runs at.
    double playbackRateFor (double fileRate, const juce::AudioProcessor& processor)
    {
        auto* devices = app::deviceManager();
        if (devices == nullptr)
            return processor.getSampleRate();
        if (auto setup = devices->getAudioDeviceSetup(); ! juce::approximatelyEqual (setup.sampleRate, fileRate))
        {
            setup.sampleRate = fileRate;
            devices->setAudioDeviceSetup (setup, true);
        }
        auto* device = devices->getCurrentAudioDevice();
        const double rate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
        return rate > 0.0 ? rate : processor.getSampleRate();
    }

    // `seconds` of audio held at `rate`, over the length limit.
    juce::String tooLongText (double seconds, double rate)
    {
        return "That file is " + fixedDecimals (seconds / 60.0, 1) + " minutes long. KELDRA loads the whole file into memory, so the limit at "
             + fixedDecimals (rate / 1000.0, 1) + " kHz is " + fixedDecimals ((double) StandaloneShell::maxSamples / rate / 60.0, 1)
             + " minutes. Trim it and import again.";
    }

    // Why the import would not load what `reader` opened (null: nothing did); empty when it would.
    juce::String refusalFor (const juce::AudioFormatReader* reader)
    {
        if (reader == nullptr || ! isPlayableRate (reader->sampleRate) || ! framesFitTheReader (*reader) || reader->lengthInSamples <= 0)
            return kCouldNotRead;
        if (reader->lengthInSamples > StandaloneShell::maxSamples)
            return tooLongText ((double) reader->lengthInSamples / reader->sampleRate, reader->sampleRate);
        return {};
    }
} // namespace

bool refusedWhilePrinting (const StandaloneShell* shell, const juce::String& what, const Warn& warn)
{
    if (shell == nullptr || ! shell->exporting.load())
        return false;
    Log::get().write ("EVENT  refused - " + what + " while a print is running");
    if (warn)
        warn ("KELDRA", "KELDRA is printing.\n\nWait for the bounce to finish, or cancel it, before you " + what + ".");
    return true;
}

ImportChooser importChooser (const StandaloneShell& shell)
{
    const auto imports = StandaloneShell::folderFor (shell.sessionFolder).getChildFile ("Imports");
    const bool inSession = shell.sessionName.isNotEmpty() && imports.isDirectory();
    return { "Import audio", inSession ? imports : kd::folders::music(), "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.ogg;*.opus" };
}

ImportProbe probeImport (const juce::File& file)
{
    if (! isRegularFile (file))
        return { kCouldNotRead };
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (const auto refusal = refusalFor (reader.get()); refusal.isNotEmpty())
        return { refusal };
    return { {}, reader->sampleRate, reader->lengthInSamples };
}

juce::File importCopyFor (const juce::File& file, const juce::File& imports)
{
    if (file.isAChildOf (imports) || ! imports.createDirectory())
        return file;

    const auto stem = file.getFileNameWithoutExtension();
    const auto extension = file.getFileExtension();
    auto target = imports.getChildFile (session::legalName (file.getFileName()));
    for (int n = 2; target.existsAsFile() && target.getFullPathName() != file.getFullPathName() && ! sameContent (target, file); ++n)
    {
        // Every name up to " 999" holds other audio: load the file where it is.
        if (n > 999)
            return file;
        target = imports.getChildFile (session::legalName (stem + " " + juce::String (n) + extension));
    }
    if (target.existsAsFile())
        return target;
    // A copy that fails (a full disk) leaves nothing in Imports; the file loads where it is.
    return copyFileChecked (file, target).ok ? target : file;
}

ImportResult importAudio (ChainProcessor& processor, StandaloneShell& shell, const juce::File& file, const Warn& warn)
{
    if (refusedWhilePrinting (&shell, "import a file", warn))
        return { ImportResult::Outcome::printing, {} };

    // A file the chooser offered that no format reads is told, not ignored; nothing refused is
    // copied into Imports.
    const auto probe = probeImport (file);
    if (probe.refusal.isNotEmpty())
        return refuse (shell, probe.refusal, warn);
    const double playRate = playbackRateFor (probe.rate, processor);
    // A device far above the file's rate would multiply it in the playback copy.
    if (StandaloneShell::playbackLength (probe.length, probe.rate, playRate) > StandaloneShell::maxSamples)
        return refuse (shell, tooLongText ((double) probe.length / probe.rate, playRate), warn);
    shell.importProblem = {};

    const auto chosen = shell.sessionName.isNotEmpty()
                          ? importCopyFor (file, StandaloneShell::folderFor (shell.sessionFolder).getChildFile ("Imports"))
                          : file;

    const std::unique_ptr<juce::AudioFormatReader> reader (shell.formatManager.createReaderFor (chosen));
    if (const auto refusal = refusalFor (reader.get()); refusal.isNotEmpty())
        return refuse (shell, refusal, warn);

    // Decoded into fresh buffers while the old audio plays on; only a whole read is swapped in.
    const int length = (int) reader->lengthInSamples;
    const double fileRate = reader->sampleRate;
    juce::AudioBuffer<float> decoded, playCopy;
    juce::String overview;
    try
    {
        decoded.setSize (2, length);
        if (! reader->read (&decoded, 0, length, 0, true, true))
            return refuse (shell, kCouldNotRead, warn);
        overview = waveOverview (decoded);
        playCopy = StandaloneShell::playbackCopy (decoded, fileRate, playRate);
    }
    catch (const std::bad_alloc&)
    {
        return refuse (shell, kCouldNotRead, warn);
    }

    const auto started = juce::Time::getMillisecondCounterHiRes();
    {
        const ScopedSuspend suspended (processor);
        std::swap (shell.fileAudio, decoded);
        std::swap (shell.playAudio, playCopy);
        shell.fileRate = fileRate;
        shell.playRate = playRate;
        shell.playLength = shell.playAudio.getNumSamples();
        shell.audioPath = chosen.getFullPathName();
        shell.keptAudio = {};
        shell.waveJson = overview;
        shell.trimA = 0.0;
        shell.trimB = (double) length / fileRate;
        shell.updateTrimWindow();
        shell.playing = false;
        shell.playhead = shell.trimStart.load();
    }
    ImportResult result { ImportResult::Outcome::imported, chosen };
    result.suspendedMs = juce::Time::getMillisecondCounterHiRes() - started;
    return result; // the old buffers are freed here, after processing resumed
}
} // namespace kd
