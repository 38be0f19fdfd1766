/*
 * Runs the oversampled record path for one channel or a channel pair, and prepares and resets its
 * state. For each input sample, the bias field and each channel's interpolated, equalised field
 * are built for every step first. The hysteresis then advances the channel lanes and the bias-only
 * lane together. Each channel's difference from that reference is de-emphasised into its ring.
 * Magnetisation and previous field are loaded from the magnetics record at the start and stored
 * back at the end, so consecutive calls continue one tape.
 */
#include "RecordSide.h"

#include "Hysteresis.h"

#include <algorithm>

namespace kd::tape
{
void RecordChannel::prepare (double fs, int phases)
{
    const double rate = phases * fs;
    eq.invalidateFor (rate);
    // Filter states are cleared whether or not the design was dropped.
    eq.clear();
    deemphasis.invalidateFor (rate);
    deemphasis.shelf.clear();
    interpolator.prepare (phases);
}

void RecordChannel::reset() noexcept
{
    interpolator.clear();
    eq.clear();
    deemphasis.shelf.clear();
    ring.clear();
}

namespace
{
// Lanes 0..N-1 carry the channels, the others the bias-only reference (a pair's spare fourth
// lane repeats it); a mono channel runs two lanes.
template <std::size_t N>
void recordSteps (const std::array<RecordChannel*, N>& channels, BiasOscillator& bias,
                  MagneticsRecord<N>& mag, int steps) noexcept
{
    // Lane N always holds the bias-only reference; a pair's lane 3 is a duplicate.
    constexpr std::size_t kLanes = N == 1 ? 2 : 4;
    // Built from the stock's parameters and the current record-side rate on every call.
    const HysteresisConstants constants (mag.ja, mag.rate, mag.period);

    double m[kLanes], h[kLanes];
    for (std::size_t lane = 0; lane < kLanes; ++lane)
    {
        m[lane] = lane < N ? mag.m[lane] : mag.mb;
        h[lane] = lane < N ? mag.h[lane] : mag.hb;
    }

    // The fields of all steps first: the equalisation does not depend on the tape, so only
    // the hysteresis chain below is sequential from step to step.
    constexpr int kMaxSteps = 32; // the largest oversampling factor
    // Keeps the fixed per-step arrays in bounds; zero or negative counts run no steps.
    steps = std::clamp (steps, 0, kMaxSteps);
    std::array<double, kMaxSteps> biasField;
    std::array<std::array<double, kMaxSteps>, N> channelField;
    bias.fill (biasField.data(), steps);
    for (std::size_t c = 0; c < N; ++c)
    {
        // The interpolator writes this sample's oversampled values into the channel's field row.
        channels[c]->interpolator.atEvery (channelField[c].data());
        for (std::size_t i = 0; i < std::size_t (steps); ++i)
            channelField[c][i] = channels[c]->eq.process (channelField[c][i]) + biasField[i];
    }

    // Transposed to step-major order, one row of lane values per step, for the hysteresis kernels.
    std::array<std::array<double, kLanes>, kMaxSteps> field, trace;
    for (std::size_t i = 0; i < std::size_t (steps); ++i)
        for (std::size_t lane = 0; lane < kLanes; ++lane)
            field[i][lane] = lane < N ? channelField[lane][i] : biasField[i];
    if constexpr (kLanes == 2)
        hysteresisStepsTwo (constants, m, h, field[0].data(), trace[0].data(), steps);
    else
        hysteresisSteps (constants, m, h, field[0].data(), trace[0].data(), steps);

    std::array<std::array<double, kMaxSteps>, N> difference;
    for (std::size_t c = 0; c < N; ++c)
        for (std::size_t i = 0; i < std::size_t (steps); ++i)
            difference[c][i] = trace[i][c] - trace[i][N];

    for (std::size_t c = 0; c < N; ++c)
        for (std::size_t i = 0; i < std::size_t (steps); ++i)
            channels[c]->ring.write (std::uint32_t (i), channels[c]->deemphasis.process (difference[c][i]));

    for (std::size_t c = 0; c < N; ++c)
    {
        mag.m[c] = m[c];
        mag.h[c] = h[c];
    }
    // The reference state comes from lane N; the state of a pair's spare lane is dropped.
    mag.mb = m[N];
    mag.hb = h[N];
}
} // namespace

void runRecordSteps (RecordChannel& channel, BiasOscillator& bias, ChannelMagnetics& magnetics, int steps) noexcept
{
    recordSteps<1> ({ &channel }, bias, magnetics, steps);
}

void runRecordSteps (RecordChannel& first, RecordChannel& second, BiasOscillator& bias,
                     PairMagnetics& magnetics, int steps) noexcept
{
    recordSteps<2> ({ &first, &second }, bias, magnetics, steps);
}

void RecordSide::prepare (double fs, int phases)
{
    const double rate = phases * fs;
    // Setting the rate also demagnetises the tape.
    magnetics.setRate (rate);
    bias.rate = rate;
    // Restarts the bias phase so every prepare starts from the same waveform position.
    bias.phase = 0.0;
    channel.prepare (fs, phases);
}

void RecordSide::reset() noexcept
{
    channel.reset();
    magnetics.clear();
    bias.phase = 0.0;
}
} // namespace kd::tape
