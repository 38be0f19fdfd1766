#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <filesystem>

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
// A plain PCM header written by hand: the rate, channels, bits and frame count it claims are what
// the case needs. The data is a hole in a sparse file, silent and costing no disk.
inline juce::File craftedWav (const juce::File& file, juce::uint32 rate, int channels, int bits, juce::int64 frames)
{
    const auto frameBytes = (juce::int64) channels * bits / 8;
    const auto dataBytes = frames * frameBytes;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (juce::uint32) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    out.writeInt ((int) (juce::uint32) ((juce::uint64) rate * (juce::uint64) frameBytes));
    out.writeShort ((short) frameBytes);
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt ((int) (juce::uint32) dataBytes);
    EXPECT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) ((juce::int64) out.getDataSize() + dataBytes));
    return file;
}
} // namespace audiofiles
