/*
 * Drives kd::importAudio, which brings an audio file into a session, and checks what the shell
 * holds afterwards: the copy in the session's Imports folder, the decoded file audio, the playback
 * copy at the device rate, the overview string and any warning shown. The AudioImport fixture
 * gives each test an app processor prepared at 48 kHz, a saved session named Song and an empty
 * outside folder for source files. Its warn callback records each box as "title: text" in boxes,
 * and tests compare that list whole. Refusal tests first import a good file, then check that the
 * refused one leaves audioPath, fileAudio and Imports as they were. Source files come from the
 * framework's writers, from hand-built headers over sparse data, or from a format whose reader
 * fails part-way.
 */
#include "AudioFiles.h"
#include "ShellTestKit.h"

#include "common/Log.h"
#include "shell/AudioImport.h"
#include "shell/SessionPayloads.h"
#include "common/UserFolders.h"

using shellkit::root;

namespace
{
// An app processor prepared as the device would, with a named session.
class AudioImport : public shellkit::ShellTest
{
protected:
    // Prepares at 48 kHz and creates and saves the session before any test runs. outside is
    // deleted before it is created, so no file left from an earlier run can take part.
    void SetUp() override
    {
        ShellTest::SetUp();
        prepare (48000.0);
        shell().newSession ("Song");
        ASSERT_TRUE (shell().saveSession (app->paramStateXml()));
        outside = shellkit::home().dir().getChildFile ("outside");
        outside.deleteRecursively();
        outside.createDirectory();
    }
    void TearDown() override
    {
        outside.deleteRecursively();
        ShellTest::TearDown();
    }

    // Sets the rate details and calls prepareToPlay, as a device would. Tests call it again
    // mid-test to move the device rate, and they expect the playback copy to be rebuilt at the new
    // rate.
    void prepare (double rate)
    {
        app->setRateAndBufferSizeDetails (rate, 512);
        app->prepareToPlay (rate, 512);
    }

    StandaloneShell& shell() { return *StandaloneShell::of (*app); }
    // Every import reports through warn, so a test sees each box the import raises in boxes.
    kd::ImportResult import (const juce::File& file) { return kd::importAudio (*app, shell(), file, warn); }
    // The Song session's Imports folder, where the tests expect copies to land.
    juce::File imports() { return StandaloneShell::folderFor ("Song").getChildFile ("Imports"); }

    std::unique_ptr<ChainProcessor> app = shellkit::appProcessor();
    juce::StringArray boxes;
    kd::Warn warn = [this] (const juce::String& title, const juce::String& text) { boxes.add (title + ": " + text); };
    juce::File outside;
};

// The whole log file as text, for checking the EVENT lines that an import writes.
juce::String logText() { return kd::Log::file().loadFileAsString(); }

// A format whose reader fails half-way through the file.
struct HalfFailingFormat final : juce::AudioFormat
{
    HalfFailingFormat() : AudioFormat ("Half", ".half") {}
    juce::Array<int> getPossibleSampleRates() override { return { 48000 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    // Opens only a stream whose first string starts with HALF. Otherwise it deletes the stream
    // when asked to, which follows the framework's ownership rule for a failed open, and returns
    // null.
    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        if (! stream->readString().startsWith ("HALF"))
        {
            if (deleteStreamIfOpeningFails)
                delete stream;
            return nullptr;
        }
        return new Reader (stream);
    }
    // Writing is not offered: these tests only read.
    std::unique_ptr<juce::AudioFormatWriter> createWriterFor (std::unique_ptr<juce::OutputStream>&, const juce::AudioFormatWriterOptions&) override
    {
        return nullptr;
    }

    // Claims one second of stereo float data at 48 kHz, 48000 samples.
    struct Reader final : juce::AudioFormatReader
    {
        explicit Reader (juce::InputStream* s) : AudioFormatReader (s, "Half")
        {
            sampleRate = 48000.0;
            lengthInSamples = 48000;
            numChannels = 2;
            bitsPerSample = 32;
            usesFloatingPointData = true;
        }
        bool readSamples (int* const* dest, int channels, int offset, juce::int64 start, int n) override
        {
            for (int c = 0; c < channels; ++c)
                if (dest[c] != nullptr)
                    std::fill_n (reinterpret_cast<float*> (dest[c]) + offset, n, 0.25f);
            // Fills every requested sample, but reports failure once a read reaches past sample
            // 24000, half the claimed length. A whole-file read therefore fails part-way, after
            // some data has already arrived.
            return start + n <= lengthInSamples / 2;
        }
    };
};
} // namespace

TEST_F (AudioImport, FormatsThatOpen)
{
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<juce::AudioFormat>()> format;
        const char* extension;
        int bits;
        int channels;
        bool floating = false;
        double tolerance = 1.0e-4;
        bool exactLength = true;
    };
    // Tolerances follow each writer's precision: about 1e-4 for 16 bits, 1e-6 for 24 bits, exact
    // for float, and 0.05 for lossy Ogg.
    const Case cases[] = {
        { "wav 16 mono", [] { return std::make_unique<juce::WavAudioFormat>(); }, ".wav", 16, 1, false, 1.0e-4 },
        { "wav 24 stereo", [] { return std::make_unique<juce::WavAudioFormat>(); }, ".wav", 24, 2, false, 1.0e-6 },
        { "wav float 3 channels", [] { return std::make_unique<juce::WavAudioFormat>(); }, ".wav", 32, 3, true, 0.0 },
        { "aiff 16", [] { return std::make_unique<juce::AiffAudioFormat>(); }, ".aif", 16, 2, false, 1.0e-4 },
        { "flac 24 mono", [] { return std::make_unique<juce::FlacAudioFormat>(); }, ".flac", 24, 1, false, 1.0e-6 },
        { "ogg", [] { return std::make_unique<juce::OggVorbisAudioFormat>(); }, ".ogg", 16, 2, false, 0.05 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // 4800 samples at 48 kHz, a tenth of a second, with channel c at 220 × (c + 1) Hz.
        const auto source = audiofiles::tones (c.channels, 4800, 48000.0);
        auto format = c.format();
        // The file name is the case name with dashes for spaces, so "wav 16 mono" becomes
        // wav-16-mono.wav.
        const auto file = outside.getChildFile (juce::String (c.what).replace (" ", "-") + c.extension);
        ASSERT_TRUE (audiofiles::write (*format, file, source, 48000.0, c.bits, c.floating));
        ASSERT_EQ (import (file).outcome, kd::ImportResult::Outcome::imported);
        EXPECT_EQ (shell().audioPath, imports().getChildFile (file.getFileName()).getFullPathName());
        // The imported audio is expected to have two channels whatever the source has.
        EXPECT_EQ (shell().fileAudio.getNumChannels(), 2);
        EXPECT_EQ (shell().fileAudio.getNumSamples(), 4800);
        double worst = 0.0;
        for (int i = 0; i < 4800; ++i)
        {
            worst = std::max (worst, (double) std::abs (shell().fileAudio.getSample (0, i) - source.getSample (0, i)));
            // min (1, channels - 1) compares both imported channels with source channel 0 for a
            // mono file. A three-channel source is checked only on its first two.
            worst = std::max (worst, (double) std::abs (shell().fileAudio.getSample (1, i) - source.getSample (std::min (1, c.channels - 1), i)));
        }
        EXPECT_LE (worst, c.tolerance);
    }
    // None of the six formats may raise a box.
    EXPECT_TRUE (boxes.isEmpty());
}

// MP3 from Debian's lame; the decoder adds its own padding, so only the rate and a sound are checked.
TEST_F (AudioImport, Mp3Opens)
{
    // One second at 44100 Hz, amplitude 0.5, written as 16-bit WAV for the encoder to read.
    const auto wav = audiofiles::wav (outside.getChildFile ("tone.wav"), audiofiles::tones (2, 44100, 44100.0), 44100.0, 16);
    const auto mp3 = outside.getChildFile ("tone.mp3");
    juce::ChildProcess lame;
    // Runs the lame command-line encoder at 128 kbit/s and waits up to 60 seconds for it to
    // finish.
    ASSERT_TRUE (lame.start (juce::StringArray { "lame", "--quiet", "-b", "128", wav.getFullPathName(), mp3.getFullPathName() }));
    lame.waitForProcessToFinish (60000);
    ASSERT_TRUE (mp3.existsAsFile());
    ASSERT_EQ (import (mp3).outcome, kd::ImportResult::Outcome::imported);
    EXPECT_EQ (shell().fileRate, 44100.0);
    // A peak above 0.3, set against the tones' 0.5, shows that sound came through the decoder.
    EXPECT_GT (shell().fileAudio.getMagnitude (0, 0, shell().fileAudio.getNumSamples()), 0.3f);
}

TEST_F (AudioImport, UnreadableFileIsToldAndChangesNothing)
{
    const auto good = audiofiles::wav (outside.getChildFile ("good.wav"), audiofiles::tones (2, 1000, 48000.0), 48000.0);
    ASSERT_EQ (import (good).outcome, kd::ImportResult::Outcome::imported);
    // Keeps the good import's path, so the refusal can be shown to leave it in place.
    const auto before = shell().audioPath;

    const auto text = outside.getChildFile ("notes.wav");
    // Plain text under a .wav name: no registered format opens it.
    text.replaceWithText ("this is not audio");
    EXPECT_EQ (import (text).outcome, kd::ImportResult::Outcome::refused);
    EXPECT_EQ (boxes, juce::StringArray ({ "Import: KELDRA could not read that file." }));
    EXPECT_TRUE (logText().contains ("EVENT  import refused - KELDRA could not read that file."));
    EXPECT_EQ (shell().audioPath, before);
    // fileAudio still holds the 1000 samples of the good file.
    EXPECT_EQ (shell().fileAudio.getNumSamples(), 1000);
    EXPECT_FALSE (imports().getChildFile ("notes.wav").exists());
    EXPECT_EQ (shell().importProblem, "KELDRA could not read that file.");
}

TEST_F (AudioImport, ReadFailingHalfWayKeepsTheOldAudio)
{
    const auto good = audiofiles::wav (outside.getChildFile ("good.wav"), audiofiles::tones (2, 1000, 48000.0), 48000.0);
    ASSERT_EQ (import (good).outcome, kd::ImportResult::Outcome::imported);
    const float first = shell().fileAudio.getSample (0, 100);

    // Registered on the shell's own manager, so the import finds it for .half. The false argument
    // leaves the default format as it was.
    shell().formatManager.registerFormat (new HalfFailingFormat(), false);
    const auto half = outside.getChildFile ("broken.half");
    // These four letters pass the reader's HALF check.
    half.replaceWithText ("HALF");
    EXPECT_EQ (import (half).outcome, kd::ImportResult::Outcome::refused);
    EXPECT_EQ (boxes, juce::StringArray ({ "Import: KELDRA could not read that file." }));
    EXPECT_EQ (shell().fileAudio.getNumSamples(), 1000);
    EXPECT_EQ (shell().fileAudio.getSample (0, 100), first);
    EXPECT_EQ (shell().audioPath, imports().getChildFile ("good.wav").getFullPathName());
    // The old samples and path remain, and the processor is left running, not suspended, after the
    // failed read.
    EXPECT_FALSE (app->isSuspended());
}

TEST_F (AudioImport, CopyRules)
{
    const auto a = audiofiles::wav (outside.getChildFile ("take.wav"), audiofiles::tones (2, 500, 48000.0), 48000.0);
    ASSERT_EQ (import (a).outcome, kd::ImportResult::Outcome::imported);
    // A second import of the same file returns the first copy, and Imports still holds one file.
    EXPECT_EQ (import (a).loaded, imports().getChildFile ("take.wav")); // identical: no second copy
    EXPECT_EQ (imports().getNumberOfChildFiles (juce::File::findFiles), 1);

    // Same name, different content (one channel, 700 samples): the copy takes the next free name,
    // take 2.wav.
    const auto other = outside.getChildFile ("b").getChildFile ("take.wav");
    other.getParentDirectory().createDirectory();
    audiofiles::wav (other, audiofiles::tones (1, 700, 48000.0), 48000.0);
    EXPECT_EQ (import (other).loaded, imports().getChildFile ("take 2.wav"));

    // Already in Imports: loaded in place.
    EXPECT_EQ (import (imports().getChildFile ("take 2.wav")).loaded, imports().getChildFile ("take 2.wav"));
    // Loading take 2.wav from inside Imports adds no file.
    EXPECT_EQ (imports().getNumberOfChildFiles (juce::File::findFiles), 2);

    // A name the framework would read as a home folder stays in Imports.
    const auto tilde = audiofiles::wav (juce::File (outside.getFullPathName() + "/~tilde.wav"), audiofiles::tones (2, 300, 48000.0), 48000.0);
    EXPECT_EQ (import (tilde).loaded, imports().getChildFile ("_~tilde.wav"));
}

TEST_F (AudioImport, NoFreeNameLoadsTheFileInPlace)
{
    imports().createDirectory();
    // Every candidate name from full.wav to full 999.wav is taken by a text file with different
    // content, so no copy name is free.
    imports().getChildFile ("full.wav").replaceWithText ("other 1");
    for (int n = 2; n <= 999; ++n)
        imports().getChildFile ("full " + juce::String (n) + ".wav").replaceWithText ("other " + juce::String (n));
    const auto file = audiofiles::wav (outside.getChildFile ("full.wav"), audiofiles::tones (2, 400, 48000.0), 48000.0);
    const auto result = import (file);
    ASSERT_EQ (result.outcome, kd::ImportResult::Outcome::imported);
    // The import falls back to loading the source where it lies. The last taken name still holds
    // its own text, so nothing was overwritten.
    EXPECT_EQ (result.loaded, file);
    EXPECT_EQ (shell().fileAudio.getNumSamples(), 400);
    EXPECT_EQ (imports().getChildFile ("full 999.wav").loadFileAsString(), "other 999");
}

TEST_F (AudioImport, Overview)
{
    // Four mono samples written as 32-bit. The test pins the exact string the overview makes of
    // them: eight values for four samples.
    juce::AudioBuffer<float> four (1, 4);
    const float values[] = { 0.5f, -0.25f, 0.0f, 0.1f };
    for (int i = 0; i < 4; ++i)
        four.setSample (0, i, values[i]);
    ASSERT_EQ (import (audiofiles::wav (outside.getChildFile ("four.wav"), four, 48000.0, 32)).outcome, kd::ImportResult::Outcome::imported);
    EXPECT_EQ (shell().waveJson, "[0.00,0.98,-0.49,0.00,0.00,0.00,0.00,0.20]");
    // The wave payload's json field carries the same string the shell holds.
    EXPECT_EQ (kd::payload::wave (shell())["json"].toString(), shell().waveJson);

    juce::AudioBuffer<float> silence (2, 3000);
    silence.clear();
    ASSERT_EQ (import (audiofiles::wav (outside.getChildFile ("silence.wav"), silence, 48000.0)).outcome, kd::ImportResult::Outcome::imported);
    // 3000 silent samples give an array of 3000 entries of 0.00. The repeated string is split on
    // spaces and joined with commas.
    EXPECT_EQ (shell().waveJson, "[" + juce::StringArray::fromTokens (juce::String::repeatedString ("0.00 ", 3000).trim(), " ", "").joinIntoString (",") + "]");
}

// 2^26 samples are accepted; one more is refused with the file's own minutes and rate.
TEST_F (AudioImport, LengthLimit)
{
    // The device runs at 8 kHz, the file's rate, so the message gives the limit at 8 kHz.
    prepare (8000.0);
    juce::WavAudioFormat format;
    // Writes length zero samples of 8-bit mono in chunks of 2^20. Even 2^26 + 1 samples need only
    // a 2^20 buffer, and each file stays small on disk.
    const auto write8bit = [&] (const juce::File& file, int length)
    {
        juce::AudioBuffer<float> zero (1, 1 << 20);
        zero.clear();
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
        auto writer = format.createWriterFor (stream, juce::AudioFormatWriterOptions {}.withSampleRate (8000).withNumChannels (1).withBitsPerSample (8));
        for (int done = 0; done < length; done += zero.getNumSamples())
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (zero, 0, std::min (zero.getNumSamples(), length - done)));
    };
    const auto over = outside.getChildFile ("over.wav");
    // 2^26 + 1 = 67108865 samples. At 8000 Hz that is 8388.6 s, or 139.8 minutes, the same rounded
    // figure as the limit.
    write8bit (over, (1 << 26) + 1);
    EXPECT_EQ (import (over).outcome, kd::ImportResult::Outcome::refused);
    EXPECT_EQ (boxes, juce::StringArray ({ "Import: That file is 139.8 minutes long. KELDRA loads the whole file into memory, so the limit at 8.0 kHz is 139.8 minutes. Trim it and import again." }));
    over.deleteFile();
    imports().deleteRecursively();

    const auto limit = outside.getChildFile ("limit.wav");
    // Exactly 2^26 samples are accepted and load in full.
    write8bit (limit, 1 << 26);
    EXPECT_EQ (import (limit).outcome, kd::ImportResult::Outcome::imported);
    EXPECT_EQ (shell().fileAudio.getNumSamples(), 1 << 26);
    shell().clearFile();
}

// Refusals come from the file's header, before anything is copied: Imports keeps only what was
// loaded. A rate no device runs at is not audio (a 1 Hz header would take gigabytes at 8 kHz).
TEST_F (AudioImport, RefusedFromTheHeaderBeforeAnyCopy)
{
    const juce::String couldNotRead = "KELDRA could not read that file.";
    struct Case
    {
        const char* name;
        juce::uint32 rate;
        int bits;
        juce::int64 frames;
        juce::String refusal; // empty: imported
    };
    // Accepted rates run from 8000 to 768000 Hz inclusive. Each neighbour just outside is refused,
    // as are 1 Hz, 0xffffffff and a header that claims no frames.
    const Case cases[] = {
        { "1 Hz", 1, 16, 100, couldNotRead },
        { "7999 Hz", 7999, 16, 100, couldNotRead },
        { "8000 Hz", 8000, 16, 800, {} },
        { "768000 Hz", 768000, 16, 1536, {} },
        { "768001 Hz", 768001, 16, 100, couldNotRead },
        { "4.29 GHz", 0xffffffffu, 16, 100, couldNotRead },
        { "no samples", 48000, 16, 0, couldNotRead },
        { "one sample over the limit", 8000, 8, (1 << 26) + 1,
          "That file is 139.8 minutes long. KELDRA loads the whole file into memory, so the limit at 8.0 kHz is 139.8 minutes. Trim it and import again." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        boxes.clear();
        const auto before = shell().audioPath;
        // A mono header over sparse data, so the 2^26 + 1 frame case costs no disk.
        const auto file = audiofiles::craftedWav (outside.getChildFile (juce::String (c.name) + ".wav"), c.rate, 1, c.bits, c.frames);
        const auto copy = imports().getChildFile (file.getFileName());
        if (c.refusal.isEmpty())
        {
            ASSERT_EQ (import (file).outcome, kd::ImportResult::Outcome::imported);
            EXPECT_EQ (shell().audioPath, copy.getFullPathName());
            EXPECT_EQ (shell().fileRate, (double) c.rate);
            // The playback copy scales frames to the 48 kHz device: 800 frames at 8000 Hz give
            // 4800, and 1536 frames at 768000 Hz give 96.
            EXPECT_EQ (shell().playLength.load(), c.frames * 48000 / c.rate);
            continue;
        }
        EXPECT_EQ (import (file).outcome, kd::ImportResult::Outcome::refused);
        EXPECT_EQ (boxes, juce::StringArray ({ "Import: " + c.refusal }));
        EXPECT_EQ (shell().audioPath, before);
        // A refused header leaves audioPath as it was, and no copy appears in Imports.
        EXPECT_FALSE (copy.exists());
    }
}

// The playback copy holds no more than the length limit lets a file hold, also with the device
// far above the file's rate: such an import is refused at the device's rate, and a device moved
// there later plays the file's start.
TEST_F (AudioImport, PlaybackCopyStaysWithinTheLengthLimit)
{
    // 1,000,000 frames at 8 kHz is 125 s, which the message rounds to 2.1 minutes.
    const auto file = audiofiles::craftedWav (outside.getChildFile ("slow.wav"), 8000, 1, 16, 1000000);
    // At 768 kHz the playback copy would be 96 times longer, 96,000,000 samples. The stated limit
    // of 1.5 minutes matches 2^26 samples at that rate, about 87.4 s.
    prepare (768000.0);
    EXPECT_EQ (import (file).outcome, kd::ImportResult::Outcome::refused);
    EXPECT_EQ (boxes, juce::StringArray ({ "Import: That file is 2.1 minutes long. KELDRA loads the whole file into memory, so the limit at 768.0 kHz is 1.5 minutes. Trim it and import again." }));
    EXPECT_FALSE (imports().getChildFile ("slow.wav").exists());
    // No playback copy is built for the refused file.
    EXPECT_EQ (shell().playAudio.getNumSamples(), 0);

    prepare (8000.0);
    // Imported at 8 kHz, where it fits. Moving the device to 768 kHz afterwards caps the copy, its
    // length and the trim end at maxSamples, so only the file's start plays.
    ASSERT_EQ (import (file).outcome, kd::ImportResult::Outcome::imported);
    prepare (768000.0);
    EXPECT_EQ (shell().playAudio.getNumSamples(), StandaloneShell::maxSamples);
    EXPECT_EQ (shell().playLength.load(), StandaloneShell::maxSamples);
    EXPECT_EQ (shell().trimEnd.load(), StandaloneShell::maxSamples);
    shell().clearFile();
}

TEST_F (AudioImport, PlaybackCopyRates)
{
    const auto source = audiofiles::tones (2, 44100, 44100.0);
    // One second at 44100 Hz becomes 48000 samples at the 48 kHz device, and the trim end covers
    // all of it.
    ASSERT_EQ (import (audiofiles::wav (outside.getChildFile ("a.wav"), source, 44100.0, 32)).outcome, kd::ImportResult::Outcome::imported);
    EXPECT_EQ (shell().playAudio.getNumSamples(), 48000);
    EXPECT_EQ (shell().playLength.load(), 48000);
    EXPECT_EQ (shell().trimEnd.load(), 48000);

    // A device change keeps the position in seconds.
    shell().playhead = 24000;
    // 24000 samples at 48 kHz is 0.5 s, which is 22050 samples at 44100 Hz.
    prepare (44100.0);
    EXPECT_EQ (shell().playLength.load(), 44100);
    EXPECT_EQ (shell().playhead.load(), 22050);
    // Every 97th sample is compared. At equal rates the copy matches the file sample for sample.
    for (int i = 0; i < 44100; i += 97)
        ASSERT_EQ (shell().playAudio.getSample (0, i), shell().fileAudio.getSample (0, i)); // exact at equal rates

    // Beyond the window's end the position lands on the end.
    shell().setTrim (0.0, 0.25);
    // With the window ending at 0.25 s, the playhead is put on its end. At 96 kHz both become
    // 24000, which is 0.25 × 96000.
    shell().playhead = shell().trimEnd.load();
    prepare (96000.0);
    EXPECT_EQ (shell().playhead.load(), 24000);
    EXPECT_EQ (shell().trimEnd.load(), 24000);
}

// A rate that is not a positive number builds no copy until a real one comes.
TEST_F (AudioImport, NoCopyWithoutARealRate)
{
    ASSERT_EQ (import (audiofiles::wav (outside.getChildFile ("a.wav"), audiofiles::tones (2, 4800, 48000.0), 48000.0)).outcome,
               kd::ImportResult::Outcome::imported);
    // A zero rate empties the copy, and play (true) then does not start.
    shell().rebuildPlayback (0.0);
    EXPECT_EQ (shell().playLength.load(), 0);
    EXPECT_EQ (shell().playAudio.getNumSamples(), 0);
    shell().play (true);
    EXPECT_FALSE (shell().playing.load());
    // An infinite rate also leaves the length at zero.
    shell().rebuildPlayback (std::numeric_limits<double>::infinity());
    EXPECT_EQ (shell().playLength.load(), 0);
    // A real rate rebuilds the copy: 0.1 s at 96 kHz gives 9600 samples, with the trim end on the
    // new end.
    shell().rebuildPlayback (96000.0);
    EXPECT_EQ (shell().playLength.load(), 9600);
    EXPECT_EQ (shell().trimEnd.load(), 9600);
}

TEST_F (AudioImport, RefusedWhilePrinting)
{
    // Setting exporting by hand is enough to count as printing.
    shell().exporting = true;
    const auto file = audiofiles::wav (outside.getChildFile ("a.wav"), audiofiles::tones (2, 100, 48000.0), 48000.0);
    EXPECT_EQ (import (file).outcome, kd::ImportResult::Outcome::printing);
    EXPECT_EQ (boxes, juce::StringArray ({ "KELDRA: KELDRA is printing.\n\nWait for the bounce to finish, or cancel it, before you import a file." }));
    EXPECT_TRUE (logText().contains ("EVENT  refused - import a file while a print is running"));
    // The session had no file before, and still has none.
    EXPECT_TRUE (shell().audioPath.isEmpty());
    shell().exporting = false;
    // With exporting off, refusedWhilePrinting with a null first argument is expected to return
    // false, meaning no refusal.
    EXPECT_FALSE (kd::refusedWhilePrinting (nullptr, "import a file", warn));
}

TEST_F (AudioImport, ChooserOffersWhatOpens)
{
    auto chooser = kd::importChooser (shell());
    EXPECT_EQ (chooser.title, "Import audio");
    EXPECT_EQ (chooser.patterns, "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.ogg;*.opus");
    EXPECT_EQ (chooser.folder, imports());
    // Each pattern's extension, taken with its dot, must find a format in the shell's manager, so
    // the chooser offers no extension that has no reader.
    for (const auto& pattern : juce::StringArray::fromTokens (chooser.patterns, ";", ""))
        EXPECT_NE (shell().formatManager.findFormatForFileExtension (pattern.fromFirstOccurrenceOf (".", true, false)), nullptr) << pattern;
    // A default-constructed shell's chooser opens in folders::music().
    StandaloneShell none;
    EXPECT_EQ (kd::importChooser (none).folder, kd::folders::music());
}

namespace
{
// Builds an AIFF in memory: a COMM chunk claiming 3000 channels of 16 bits over 4 frames, and an
// SSND chunk of zero data.
juce::MemoryBlock wideAiff()
{
    juce::MemoryOutputStream out;
    const int channels = 3000, frames = 4, frameBytes = channels * 2;
    out.write ("FORM", 4);
    // The FORM size counts the AIFF tag (4), the COMM header and body (8 + 18), the SSND header
    // (8), its offset and block-size words (8), and 4 × 6000 data bytes.
    out.writeIntBigEndian (4 + 8 + 18 + 8 + 8 + frames * frameBytes);
    out.write ("AIFFCOMM", 8);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian (16);
    // The ten-byte rate field of COMM, written as given.
    const unsigned char rate48k[10] = { 0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0 };
    out.write (rate48k, sizeof (rate48k));
    out.write ("SSND", 4);
    out.writeIntBigEndian (8 + frames * frameBytes);
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    out.writeRepeatedByte (0, (size_t) (frames * frameBytes));
    return out.getMemoryBlock();
}
} // namespace

// Four frames of 3000 channels of 16 bits: 6000 bytes a frame, more than the framework's readers
// take in one pass through their scratch buffer, so a read would never end.
TEST_F (AudioImport, AFrameWiderThanTheReadersTakeIsRefusedBeforeReading)
{
    const auto good = audiofiles::wav (outside.getChildFile ("good.wav"), audiofiles::tones (2, 1000, 48000.0), 48000.0);
    // A good import first, so the refusal can be shown to keep it.
    ASSERT_EQ (import (good).outcome, kd::ImportResult::Outcome::imported);
    const auto before = shell().audioPath;

    const auto aiff = wideAiff();
    const auto aiffFile = outside.getChildFile ("wide.aif");
    ASSERT_TRUE (aiffFile.replaceWithData (aiff.getData(), aiff.getSize()));
    // Both the crafted WAV and the AIFF claim 3000 channels in 4 frames.
    for (const auto& file : { audiofiles::craftedWav (outside.getChildFile ("wide.wav"), 48000, 3000, 16, 4), aiffFile })
    {
        const auto name = file.getFileName();
        SCOPED_TRACE (name);
        boxes.clear();
        // The framework opens it as what it claims to be.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // A plain manager opens the file as claimed, so the refusal comes from the import's own
        // check and not from a failed open.
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->numChannels, 3000u);

        // Refused before reading: the old path and its 1000 samples stay, and no copy is made.
        EXPECT_EQ (import (file).outcome, kd::ImportResult::Outcome::refused);
        EXPECT_EQ (boxes, juce::StringArray ({ "Import: KELDRA could not read that file." }));
        EXPECT_EQ (shell().audioPath, before);
        EXPECT_EQ (shell().fileAudio.getNumSamples(), 1000);
        EXPECT_FALSE (imports().getChildFile (name).exists());
    }
}
