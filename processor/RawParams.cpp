#include "RawParams.h"

namespace kd
{
RawParams::RawParams (juce::AudioProcessorValueTreeState& state)
{
    const std::pair<Value RawParams::*, const char*> lookups[] = {
        { &RawParams::sweep, "sweep" },         { &RawParams::park, "park" },
        { &RawParams::range, "range" },         { &RawParams::x2, "x2" },
        { &RawParams::regen, "regen" },         { &RawParams::offset, "offset" },
        { &RawParams::lockWin, "lockWin" },     { &RawParams::servo, "servo" },
        { &RawParams::chase, "chase" },         { &RawParams::ips, "ips" },
        { &RawParams::stock, "stock" },         { &RawParams::bias, "bias" },
        { &RawParams::drive, "drive" },         { &RawParams::headL, "headL" },
        { &RawParams::headR, "headR" },         { &RawParams::headTC, "headTC" },
        { &RawParams::eqCurve, "eqCurve" },     { &RawParams::wow, "wow" },
        { &RawParams::flutter, "flutter" },     { &RawParams::scrape, "scrape" },
        { &RawParams::noise, "noise" },         { &RawParams::tstop, "tstop" },
        { &RawParams::thumb, "thumb" },         { &RawParams::mix, "mix" },
        { &RawParams::invert, "invert" },       { &RawParams::drytape, "drytape" },
        { &RawParams::live, "live" },           { &RawParams::ready, "ready" },
        { &RawParams::level, "level" },         { &RawParams::outmix, "outmix" },
        { &RawParams::hicut, "hicut" },         { &RawParams::rpt, "rpt" },
        { &RawParams::power, "power" },         { &RawParams::lfoDepth, "lfoDepth" },
        { &RawParams::lfoRate, "lfoRate" },     { &RawParams::waveform, "waveform" },
        { &RawParams::fbinv, "fbinv" },         { &RawParams::dlyinv, "dlyinv" },
        { &RawParams::memory, "memory" },       { &RawParams::clkmode, "clkmode" },
        { &RawParams::clknum, "clknum" },       { &RawParams::clkden, "clkden" },
        { &RawParams::envinv, "envinv" },       { &RawParams::tcsrc, "tcsrc" },
        { &RawParams::vspd, "vspd" },           { &RawParams::thumbhard, "thumbhard" },
        { &RawParams::autochase, "autochase" }, { &RawParams::autozero, "autozero" },
    };
    for (const auto& [member, id] : lookups)
    {
        this->*member = state.getRawParameterValue (id);
        jassert (this->*member != nullptr); // every id is in the layout
    }
}
} // namespace kd
