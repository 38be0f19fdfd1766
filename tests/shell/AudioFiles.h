#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

// Small audio files written by the framework's own writers.
namespace audiofiles
{
inline bool write (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits,
                   bool floating = false)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    auto options = juce::AudioFormatWriterOptions {}.withSampleRate (rate).withNumChannels (audio.getNumChannels()).withBitsPerSample (bits);
    if (floating)
        options = options.withSampleFormat (juce::AudioFormatWriterOptions::SampleFormat::floatingPoint);
    auto writer = format.createWriterFor (stream, options);
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// A WAV file of `channels` channels: channel c holds a sine of its own frequency.
inline juce::AudioBuffer<float> tones (int channels, int length, double rate)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * (220.0 * (c + 1)) * i / rate));
    return b;
}

inline juce::File wav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits = 24)
{
    juce::WavAudioFormat format;
    EXPECT_TRUE (write (format, file, audio, rate, bits));
    return file;
}
} // namespace audiofiles
