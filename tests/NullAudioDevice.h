#pragma once

#include "MessagePump.h"
#include "processor/ChainProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

// The app's audio thread in a test: the framework's own player on the ALSA null device, which runs
// as fast as the processor allows. `home` is the test's HOME, where the device is declared.
class NullAudioDevice
{
public:
    NullAudioDevice (ChainProcessor& p, const juce::File& home, double rate = 48000.0, int blockSize = 256)
        : declared (home.getChildFile (".asoundrc").replaceWithText ("pcm.!default { type null }\n")), processor (p)
    {
        EXPECT_TRUE (declared);
        devices.setCurrentAudioDeviceType ("ALSA", true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = setup.inputDeviceName = "default";
        setup.sampleRate = rate;
        setup.bufferSize = blockSize;
        const auto error = devices.initialise (2, 2, nullptr, false, {}, &setup);
        EXPECT_TRUE (error.isEmpty()) << error;
        EXPECT_NE (devices.getCurrentAudioDevice(), nullptr);
        player.setProcessor (&processor);
        devices.addAudioCallback (&player);
    }

    ~NullAudioDevice()
    {
        devices.removeAudioCallback (&player);
        player.setProcessor (nullptr);
        devices.closeAudioDevice();
    }

    bool isOpen() { return devices.getCurrentAudioDevice() != nullptr; }

    // Pumps the message loop until the audio thread has run `n` more blocks.
    bool blocksAfter (std::uint64_t n)
    {
        const auto target = processor.blockCounter.load() + n;
        return pumpUntil ([&] { return processor.blockCounter.load() >= target; }, 20000);
    }

    // Restarts the device at another rate, as the settings window does; the player prepares the
    // processor again on this thread.
    bool moveToRate (double rate)
    {
        auto setup = devices.getAudioDeviceSetup();
        setup.sampleRate = rate;
        return devices.setAudioDeviceSetup (setup, true).isEmpty();
    }

private:
    // Before the device manager, which reads the sound configuration as it is made.
    const bool declared;

public:
    juce::AudioDeviceManager devices;
    juce::AudioProcessorPlayer player;

private:
    ChainProcessor& processor;
};
