/*
 * Tests the app's audio device on the ALSA null device. The cases check that the settings window's
 * boxes show the running device, and that a choice in them reopens the device but is ignored while
 * a refresh is pending. They also check that an import moves the device and the player to the
 * file's rate. Each case starts a holder at 48000 Hz with 512-sample buffers, and a callback
 * beside the player counts device restarts.
 */
#include "AppRig.h"

#include "editor/window/KDSettings.h"
#include "MessagePump.h"
#include "shell/AudioFiles.h"
#include "shell/AudioImport.h"
#include "shell/StandaloneShell.h"

using approg::AppRig;

namespace
{
// Counts the device's starts: each change of its setup restarts it.
struct StartCounter final : juce::AudioIODeviceCallback
{
    // Writes silence to each output channel the device gives, skipping null channel pointers.
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* out, int channels, int samples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < channels; ++c)
            if (out[c] != nullptr)
                juce::FloatVectorOperations::clear (out[c], samples);
    }
    // Runs on each start, including each restart from a change of setup; the import test compares
    // counts taken before and after.
    void audioDeviceAboutToStart (juce::AudioIODevice*) override { ++starts; }
    void audioDeviceStopped() override {}
    std::atomic<int> starts { 0 };
};

// The item texts in order, so a test can find an item by its text and then ask for its id.
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}
} // namespace

class AppDevice : public AppRig
{
protected:
    AppDevice()
    {
        startHolder();
        // A known rate and buffer size, so the boxes' expected texts and the import's same-rate
        // case hold.
        runAt (48000.0, 512);
    }

    void runAt (double rate, int bufferSize)
    {
        auto setup = devices().getAudioDeviceSetup();
        setup.sampleRate = rate;
        setup.bufferSize = bufferSize;
        // An empty error string means the device took the setup; otherwise the case stops here.
        ASSERT_EQ (devices().setAudioDeviceSetup (setup, true), "");
    }

    double deviceRate() { return devices().getCurrentAudioDevice()->getCurrentSampleRate(); }
    int deviceBuffer() { return devices().getCurrentAudioDevice()->getCurrentBufferSizeSamples(); }

    // Writes (int) rate / 10 samples into the shared home, named by the rate: 44100 gives
    // tone-44100.wav with 4410 samples, the play length the import test expects.
    juce::File tone (double rate)
    {
        const auto file = approg::home().dir().getChildFile ("tone-" + juce::String ((int) rate) + ".wav");
        return audiofiles::wav (file, audiofiles::tones (2, (int) rate / 10, rate), rate);
    }
};

TEST_F (AppDevice, TheNullDeviceIsOpen)
{
    ASSERT_NE (devices().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (devices().getCurrentAudioDeviceType(), "ALSA");
    EXPECT_EQ (deviceRate(), 48000.0);
}

TEST_F (AppDevice, TheBoxesShowTheDeviceAsItRuns)
{
    KDSettings window ({}, 60, 10);
    // Set by hand so the check below shows that refreshDevice clears it.
    window.busy = true;
    window.refreshDevice();
    EXPECT_FALSE (window.busy);

    EXPECT_EQ (window.outputBox.getText(), "default");
    EXPECT_EQ (window.outputBox.getItemText (window.outputBox.getSelectedItemIndex()), "default");
    const auto rates = itemTexts (window.rateBox);
    ASSERT_FALSE (rates.isEmpty());
    EXPECT_EQ (rates[0], "8000 Hz");
    EXPECT_EQ (rates[rates.size() - 1], "768000 Hz");
    EXPECT_EQ (window.rateBox.getText(), "48000 Hz");
    const auto sizes = itemTexts (window.bufferBox);
    ASSERT_FALSE (sizes.isEmpty());
    EXPECT_EQ (sizes[0], "16 samples");
    EXPECT_EQ (sizes[sizes.size() - 1], "6144 samples");
    EXPECT_EQ (window.bufferBox.getText(), "512 samples");
    // Ids are positions in the device's own lists, plus one.
    EXPECT_EQ (window.rateBox.getItemId (0), 1);
}

TEST_F (AppDevice, AChoiceReopensTheDeviceAndTheBoxesFollowOnceItSettled)
{
    KDSettings window ({}, 60, 10);
    window.refreshDevice();

    // Ids are looked up through the texts, since they are positions plus one, not values.
    const int id256 = window.bufferBox.getItemId (itemTexts (window.bufferBox).indexOf ("256 samples"));
    ASSERT_GT (id256, 0);
    window.bufferBox.setSelectedId (id256, juce::sendNotificationSync);
    EXPECT_EQ (deviceBuffer(), 256);
    // The device was reopened at once, but busy stays set until the queued refresh has run.
    EXPECT_TRUE (window.busy);

    // A change while the refresh is pending is ignored.
    const int id96k = window.rateBox.getItemId (itemTexts (window.rateBox).indexOf ("96000 Hz"));
    ASSERT_GT (id96k, 0);
    window.rateBox.setSelectedId (id96k, juce::sendNotificationSync);
    EXPECT_EQ (deviceRate(), 48000.0);

    // Pumping lets the pending refresh run, which clears busy and reloads the boxes from the
    // device.
    pumpUntil ([&] { return ! window.busy; }, 5000);
    EXPECT_FALSE (window.busy);
    EXPECT_EQ (window.bufferBox.getText(), "256 samples");
    EXPECT_EQ (window.rateBox.getText(), "48000 Hz") << "the ignored choice is undone by the refresh";

    // Now it takes.
    window.rateBox.setSelectedId (id96k, juce::sendNotificationSync);
    EXPECT_EQ (deviceRate(), 96000.0);
    EXPECT_EQ (deviceBuffer(), 256);
    pumpUntil ([&] { return ! window.busy; }, 5000);
    EXPECT_EQ (window.rateBox.getText(), "96000 Hz");
}

TEST_F (AppDevice, AWindowClosedBeforeTheRefreshIsLeftAlone)
{
    auto window = std::make_unique<KDSettings> (KDSettings::Callback(), 60, 10);
    window->refreshDevice();
    window->bufferBox.setSelectedId (window->bufferBox.getItemId (itemTexts (window->bufferBox).indexOf ("1024 samples")),
                                     juce::sendNotificationSync);
    EXPECT_TRUE (window->busy);
    // Destroyed while busy: the refresh that is still queued must leave the window alone, and the
    // device keeps 1024.
    window.reset();
    pumpMessages (20);
    EXPECT_EQ (deviceBuffer(), 1024);
}

TEST_F (AppDevice, ImportMovesTheDeviceToTheFilesRate)
{
    StartCounter counter;
    // Added beside the holder's player, so every restart of the device is counted.
    devices().addAudioCallback (&counter);
    auto& shell = *StandaloneShell::of (processor());

    // Same rate: the device is left running.
    const int before = counter.starts.load();
    ASSERT_EQ (kd::importAudio (processor(), shell, tone (48000.0), {}).outcome, kd::ImportResult::Outcome::imported);
    EXPECT_EQ (counter.starts.load(), before);
    EXPECT_EQ (deviceRate(), 48000.0);
    EXPECT_EQ (shell.playRate, 48000.0);

    // Another rate: the device follows the file, and so does the player.
    ASSERT_EQ (kd::importAudio (processor(), shell, tone (44100.0), {}).outcome, kd::ImportResult::Outcome::imported);
    EXPECT_GT (counter.starts.load(), before);
    EXPECT_EQ (deviceRate(), 44100.0);
    EXPECT_EQ (shell.playRate, 44100.0);
    EXPECT_EQ (shell.playLength.load(), 4410) << "played as it is, no resampling";
    devices().removeAudioCallback (&counter);

    // The device's setup, with the file's rate, is what the app keeps.
    stopHolder();
    auto setup = juce::parseXML (approg::onDisk ("audioSetup"));
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getDoubleAttribute ("audioDeviceRate"), 44100.0);
}

TEST_F (AppDevice, ARateTheDeviceRefusesLeavesThePlayerAtTheDevicesRate)
{
    auto& shell = *StandaloneShell::of (processor());
    // Whether or not the device takes the file's rate, the player must match the rate the device
    // runs at, or the processor's rate if no device is open.
    ASSERT_EQ (kd::importAudio (processor(), shell, tone (9000.0), {}).outcome, kd::ImportResult::Outcome::imported);
    auto* device = devices().getCurrentAudioDevice();
    EXPECT_EQ (shell.playRate, device != nullptr ? device->getCurrentSampleRate() : processor().getSampleRate());
    EXPECT_GT (shell.playRate, 0.0);
}
