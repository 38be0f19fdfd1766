#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace kd
{
// The raw real values the audio thread reads, looked up once as the parameter table names them.
// Every parameter has one except the two delay registers, which no audio code reads.
struct RawParams
{
    explicit RawParams (juce::AudioProcessorValueTreeState& state);

    using Value = std::atomic<float>*;
    Value sweep {}, park {}, range {}, x2 {}, regen {}, offset {}, lockWin {}, servo {}, chase {}, ips {},
          stock {}, bias {}, drive {}, headL {}, headR {}, headTC {}, eqCurve {}, wow {}, flutter {},
          scrape {}, noise {}, tstop {}, thumb {}, mix {}, invert {}, drytape {}, live {}, ready {}, level {},
          outmix {}, hicut {}, rpt {}, power {}, lfoDepth {}, lfoRate {}, waveform {}, fbinv {}, dlyinv {},
          memory {}, clkmode {}, clknum {}, clkden {}, envinv {}, tcsrc {}, vspd {}, thumbhard {},
          autochase {}, autozero {};
};
} // namespace kd
