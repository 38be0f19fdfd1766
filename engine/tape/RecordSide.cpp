#include "RecordSide.h"

namespace kd::tape
{
void RecordChannel::prepare (double fs, int phases)
{
    const double rate = phases * fs;
    eq.invalidateFor (rate);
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
template <std::size_t N>
void recordSteps (const std::array<RecordChannel*, N>& channels, BiasOscillator& bias,
                  MagneticsRecord<N>& mag, int steps) noexcept
{
    for (int i = 0; i < steps; ++i)
    {
        const double hb = bias.next();
        std::array<double, N> h;
        for (std::size_t c = 0; c < N; ++c)
            h[c] = channels[c]->eq.process (channels[c]->interpolator.at (i)) + hb;

        for (std::size_t c = 0; c < N; ++c)
            mag.m[c] = jilesAthertonStep (mag.ja, mag.rate, mag.period, mag.m[c], mag.h[c], h[c]);
        mag.mb = jilesAthertonStep (mag.ja, mag.rate, mag.period, mag.mb, mag.hb, hb);
        mag.h = h;
        mag.hb = hb;

        for (std::size_t c = 0; c < N; ++c)
            channels[c]->ring.write (std::uint32_t (i), channels[c]->deemphasis.process (mag.m[c] - mag.mb));
    }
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
    magnetics.setRate (rate);
    bias.rate = rate;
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
