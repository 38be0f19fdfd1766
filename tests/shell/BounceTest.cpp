#include "ShellTestKit.h"

#include "shell/Bounce.h"

#include <malloc.h>

namespace
{
// The app's processor with `seconds` of stereo noise at `rate` loaded as the session's file.
class Bounce : public shellkit::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        shell().newSession ("Print");
        shell().saveSession (app->paramStateXml());
        target = StandaloneShell::folderFor ("Print").getChildFile ("Bounces").getChildFile ("out.wav");
        target.getParentDirectory().createDirectory();
    }

    StandaloneShell& shell() { return *StandaloneShell::of (*app); }

    void load (double seconds, double rate)
    {
        const int length = (int) std::round (seconds * rate);
        shell().fileAudio.setSize (2, length);
        juce::Random random (11);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                shell().fileAudio.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.5f);
        shell().fileRate = rate;
        shell().audioPath = "/x/noise.wav";
        shell().trimA = 0.0;
        shell().trimB = seconds;
    }

    void set (const char* id, float real)
    {
        auto* p = app->apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (real));
    }

    // Starts a bounce and waits for its worker.
    float bounce (const juce::File& file, bool aiff = false, int bits = 24)
    {
        if (! kd::startBounce (*app, shell(), file, aiff, bits))
            return -1.0f;
        shell().exportThread.join();
        EXPECT_FALSE (shell().exporting.load());
        return shell().exportProgress.exchange (-1.0f);
    }

    std::unique_ptr<juce::AudioFormatReader> reader (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    juce::StringArray leftovers()
    {
        juce::StringArray names;
        for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        return names;
    }

    std::unique_ptr<ChainProcessor> app = shellkit::appProcessor();
    juce::File target;
};

// A stream whose writes fail once `limit` bytes have gone through.
struct FailingStream final : juce::OutputStream
{
    explicit FailingStream (juce::int64 bytes) : limit (bytes) {}
    void flush() override {}
    bool setPosition (juce::int64 p) override
    {
        position = p;
        return true;
    }
    juce::int64 getPosition() override { return position; }
    bool write (const void*, size_t n) override
    {
        position += (juce::int64) n;
        return position <= limit;
    }
    juce::int64 limit, position = 0;
};
} // namespace

// The worked example at full length; the other rows are 1 s regions, so 9 s (4 s at 44.1 kHz)
// shorter than the 10 s (5 s) the figures are given for.
TEST_F (Bounce, LengthsRatesAndFormats)
{
    struct Case
    {
        const char* what;
        double rate, seconds;
        std::function<void()> settings;
        bool aiff;
        int bits;
        juce::int64 frames;
    };
    const Case cases[] = {
        { "48 kHz, 15 ips, park 93.75, no regeneration, 10 s", 48000.0, 10.0, [&] { set ("regen", 0.0f); }, false, 24, 502560 },
        { "factory Default: regeneration adds 3 s", 48000.0, 1.0, [] {}, false, 16, 646560 - 9 * 48000 },
        { "LIVE on", 48000.0, 1.0, [&] { set ("regen", 0.0f); set ("live", 1.0f); }, false, 32, 507540 - 9 * 48000 },
        { "30 ips", 48000.0, 1.0, [&] { set ("regen", 0.0f); set ("ips", 2.0f); }, false, 24, 504810 - 9 * 48000 },
        { "44.1 kHz, 7.5 ips, AIFF 16", 44100.0, 1.0, [&] { set ("regen", 0.0f); set ("ips", 0.0f); }, true, 16, 237092 - 4 * 44100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        app->resetParamsToDefault();
        c.settings();
        load (c.seconds, c.rate);
        const auto file = target.withFileExtension (c.aiff ? ".aif" : ".wav");
        ASSERT_EQ (bounce (file, c.aiff, c.bits), 2.0f);
        EXPECT_EQ (shell().exportedPath, file.getFullPathName());
        const auto r = reader (file);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->lengthInSamples, c.frames);
        EXPECT_EQ (r->numChannels, 2u);
        EXPECT_EQ (r->sampleRate, c.rate);
        EXPECT_EQ ((int) r->bitsPerSample, c.bits);
        EXPECT_EQ (r->usesFloatingPointData, c.bits == 32);
        EXPECT_EQ (r->getFormatName(), c.aiff ? "AIFF file" : "WAV file");
    }
}

// With the wet path off, the file is the region itself, aligned to the sample.
TEST_F (Bounce, Alignment)
{
    set ("regen", 0.0f);
    set ("mix", 0.0f);
    load (2.0, 48000.0);
    shell().trimA = 0.5;
    shell().trimB = 1.5;
    ASSERT_EQ (bounce (target, false, 32), 2.0f);
    const auto r = reader (target);
    ASSERT_NE (r, nullptr);
    juce::AudioBuffer<float> file (2, (int) r->lengthInSamples);
    r->read (&file, 0, file.getNumSamples(), 0, true, true);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int h = 0; h < 48000; ++h)
            ASSERT_NEAR (file.getSample (ch, h), shell().fileAudio.getSample (ch, 24000 + h), 1.0e-6) << ch << " " << h;
        EXPECT_LT (file.getMagnitude (ch, 48100, file.getNumSamples() - 48100), 1.0e-6f);
    }
}

TEST_F (Bounce, ProgressPreRollAndRegions)
{
    // No pre-roll under TAPE, DROP SYNC or vari-speed: the render starts from progress 0, and the
    // first progress seen is 0.05 or more. The file waits until the loop below has seen a running
    // value, so a loop that saw none fails instead of passing unchecked.
    const auto allocate = shell().renderAllocator;
    for (auto* id : { "tcsrc", "tstop", "vspd" })
    {
        SCOPED_TRACE (id);
        app->resetParamsToDefault();
        set ("regen", 0.0f);
        if (juce::String (id) == "tcsrc")
            set ("tcsrc", 2.0f);
        else if (juce::String (id) == "tstop")
            set ("tstop", 1.0f);
        else
            set ("vspd", 85.0f);
        load (0.2, 8000.0);

        float atRender = -1.0f;
        juce::WaitableEvent seen;
        shell().renderAllocator = [&] (std::size_t samples)
        {
            atRender = shell().exportProgress.load();
            return allocate (samples);
        };
        shell().openBounceStream = [&] (juce::OutputStream&)
        {
            seen.wait (10000);
            return std::unique_ptr<juce::OutputStream>(); // then straight into the file
        };

        ASSERT_TRUE (kd::startBounce (*app, shell(), target, false, 16));
        float last = 0.0f, firstAbove = -1.0f;
        bool fell = false;
        while (shell().exporting.load())
        {
            const float q = shell().exportProgress.load();
            if (q >= 0.0f && q <= 1.0f)
            {
                fell = fell || q < last;
                last = q;
                if (q > 0.0f && firstAbove < 0.0f)
                {
                    firstAbove = q;
                    seen.signal();
                }
            }
        }
        shell().exportThread.join();
        shell().renderAllocator = allocate;
        shell().openBounceStream = nullptr;
        EXPECT_FALSE (fell);
        EXPECT_EQ (atRender, 0.0f);
        EXPECT_GE (firstAbove, 0.05f) << "no running progress seen";
        EXPECT_EQ (shell().exportProgress.exchange (-1.0f), 2.0f);
    }

    // A trim that rounds to no samples bounces the whole file; an empty file fails.
    app->resetParamsToDefault();
    set ("regen", 0.0f);
    set ("tcsrc", 2.0f);
    load (0.5, 8000.0);
    shell().trimA = 0.1;
    shell().trimB = 0.10001;
    ASSERT_EQ (bounce (target), 2.0f);
    const auto whole = reader (target)->lengthInSamples;
    shell().trimB = 0.0;
    ASSERT_EQ (bounce (target), 2.0f);
    EXPECT_EQ (reader (target)->lengthInSamples, whole);
    shell().fileAudio.setSize (2, 0);
    EXPECT_EQ (bounce (target), -2.0f);
}

TEST_F (Bounce, TwoBouncesAreIdentical)
{
    load (0.5, 16000.0);
    ASSERT_EQ (bounce (target), 2.0f);
    juce::MemoryBlock first, second;
    target.loadFileAsData (first);
    ASSERT_EQ (bounce (target), 2.0f);
    target.loadFileAsData (second);
    EXPECT_EQ (first, second);
}

// While a bounce runs, a second one starts nothing and waits for nothing.
TEST_F (Bounce, SecondBounceIsRefusedWithoutWaiting)
{
    load (0.5, 48000.0);
    shell().exporting = true; // as while a worker runs
    EXPECT_FALSE (kd::bounceChooser (shell(), false).has_value());
    EXPECT_FALSE (kd::startBounce (*app, shell(), target, false, 24));
    EXPECT_FALSE (shell().exportThread.joinable());
    shell().exporting = false;

    const auto chooser = kd::bounceChooser (shell(), true);
    ASSERT_TRUE (chooser.has_value());
    EXPECT_EQ (chooser->title, "Bounce");
    EXPECT_EQ (chooser->initialFile, StandaloneShell::folderFor ("Print").getChildFile ("Bounces/Print.aif"));
    EXPECT_EQ (chooser->wildcard, "*.aif");
    shell().sessionName = "~x";
    EXPECT_TRUE (kd::bounceChooser (shell(), false)->initialFile.isAChildOf (shellkit::root()));
    shell().audioPath = {};
    EXPECT_FALSE (kd::bounceChooser (shell(), false).has_value());
}

// Destroying the shell mid-render stops the worker at its next block and leaves no file.
TEST_F (Bounce, DestructionCancels)
{
    load (120.0, 48000.0); // most of a minute of rendering if it ran through
    ASSERT_TRUE (kd::startBounce (*app, shell(), target, false, 24));
    while (shell().exportProgress.load() < 0.06f)
        std::this_thread::yield();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    app.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
    EXPECT_EQ (leftovers(), juce::StringArray());
}

TEST_F (Bounce, FailuresLeaveTheOldFileAndNothingTruncated)
{
    set ("regen", 0.0f);
    set ("tcsrc", 2.0f);
    load (0.5, 8000.0);
    target.replaceWithText ("the old bounce");

    // AIFF has no 32-bit writer.
    EXPECT_EQ (bounce (target, true, 32), -2.0f);
    EXPECT_EQ (target.loadFileAsString(), "the old bounce");
    EXPECT_EQ (leftovers(), juce::StringArray ({ "out.wav" }));

    // A stream that fails part-way.
    shell().openBounceStream = [] (juce::OutputStream&) -> std::unique_ptr<juce::OutputStream> { return std::make_unique<FailingStream> (3000); };
    EXPECT_EQ (bounce (target), -2.0f);
    EXPECT_EQ (target.loadFileAsString(), "the old bounce");
    EXPECT_EQ (shell().exportProblem, "write failed"); // no errno: the disk is not what failed

    // A render buffer that cannot be had, then a bounce that works.
    shell().openBounceStream = nullptr;
    shell().renderAllocator = [] (std::size_t) { return std::unique_ptr<float[]>(); };
    EXPECT_EQ (bounce (target), -2.0f);
    EXPECT_EQ (target.loadFileAsString(), "the old bounce");
    shell().renderAllocator = [] (std::size_t n) { return std::unique_ptr<float[]> (new float[n]); };
    EXPECT_EQ (bounce (target), 2.0f);
    EXPECT_NE (reader (target), nullptr);
    EXPECT_EQ (leftovers(), juce::StringArray ({ "out.wav" }));
}

// A cancel while the file is written: the old file stays, no temporary file is left.
TEST_F (Bounce, CancelWhileWriting)
{
    set ("regen", 0.0f);
    set ("tcsrc", 2.0f);
    load (0.5, 8000.0);
    target.replaceWithText ("the old bounce");
    auto& s = shell();
    s.openBounceStream = [&s] (juce::OutputStream&) -> std::unique_ptr<juce::OutputStream>
    {
        s.exportCancel = true; // as the shell's destruction would, once writing has begun
        return std::make_unique<FailingStream> (std::numeric_limits<juce::int64>::max());
    };
    EXPECT_EQ (bounce (target), -2.0f);
    EXPECT_EQ (target.loadFileAsString(), "the old bounce");
    EXPECT_EQ (leftovers(), juce::StringArray ({ "out.wav" }));
}

// A vari-speed bounce has reels of its own (two of 64 MB at 8 kHz) and frees them when it ends.
TEST_F (Bounce, VariSpeedReelsAreFreed)
{
    set ("vspd", 85.0f);
    load (0.5, 8000.0);
    const auto mapped = [] { return (double) mallinfo2().hblkhd; };
    const double before = mapped();
    double most = before;
    ASSERT_TRUE (kd::startBounce (*app, shell(), target, false, 16));
    while (shell().exporting.load())
        most = std::max (most, mapped());
    shell().exportThread.join();
    EXPECT_EQ (shell().exportProgress.load(), 2.0f);
    EXPECT_GT (most - before, 100.0e6);
    EXPECT_LT (mapped() - before, 1.0e6);
}
