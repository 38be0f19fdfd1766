/*
 * Reduces a stereo buffer to the lowest and highest mid-signal value in each column, then writes
 * them as one flat JSON array of low and high pairs.
 */
#include "WaveOverview.h"

#include "common/FixedDecimals.h"

#include <algorithm>
#include <vector>

namespace kd
{
juce::String waveOverview (const juce::AudioBuffer<float>& audio)
{
    const auto length = (juce::int64) audio.getNumSamples();
    if (length <= 0 || audio.getNumChannels() < 2)
        return "[]";
    const auto columns = std::clamp<juce::int64> (length, 1, 1500);
    const auto* left = audio.getReadPointer (0);
    const auto* right = audio.getReadPointer (1);

    std::vector<float> lo ((size_t) columns), hi ((size_t) columns);
    float peak = 0.0f;
    for (juce::int64 j = 0; j < columns; ++j)
    {
        // Integer bounds split the samples with no gaps: 3000 samples give columns of 2, and fewer
        // than 1500 samples give one sample per column.
        const auto i0 = length * j / columns, i1 = length * (j + 1) / columns;
        float mn = 0.0f, mx = 0.0f;
        for (auto i = i0; i < i1; ++i)
        {
            const float m = (left[i] + right[i]) * 0.5f;
            mn = std::min (mn, m);
            mx = std::max (mx, m);
        }
        lo[(size_t) j] = mn;
        hi[(size_t) j] = mx;
        peak = std::max ({ peak, mx, -mn });
    }

    // A peak at or below 0.001 is left unscaled instead of being blown up; a peak of 0.5 gives a
    // gain of 1.96.
    const double gain = peak > 0.001f ? 0.98 / peak : 1.0;
    juce::String json;
    json.preallocateBytes ((size_t) columns * 12 + 2);
    json << "[";
    for (juce::int64 j = 0; j < columns; ++j)
        json << (j > 0 ? "," : "") << fixedDecimals (lo[(size_t) j] * gain, 2) << "," << fixedDecimals (hi[(size_t) j] * gain, 2);
    json << "]";
    return json;
}
} // namespace kd
