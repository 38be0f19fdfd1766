#include "ChainProcessor.h"

namespace
{
// Indexed by a choice parameter's index, which the framework keeps in range.
constexpr int kClkNum[] = { 1, 3, 5, 7, 9 };
constexpr int kClkDen[] = { 1, 2, 4, 16, 32, 64 };
constexpr double kChaseMul[] = { 2.0, 5.0, 12.0 }; // FAST, NORM, SLOW

bool on (const std::atomic<float>* raw) { return raw->load() > 0.5f; }
double real (const std::atomic<float>* raw) { return (double) raw->load(); }
size_t index (const std::atomic<float>* raw) { return (size_t) (int) raw->load(); }
} // namespace

// Safe on the audio thread: cached values only, no look-up, no lock, no allocation. The audio
// head is per engine, so callers set audioHeadRepro themselves.
void ChainProcessor::fillParams (kd::ChainEngine::Params& p) const
{
    p.sweep = real (raw.sweep);
    p.park = real (raw.park);
    p.x2 = on (raw.x2);
    p.memory = on (raw.memory);
    p.feedback = real (raw.regen);
    p.outMix = real (raw.outmix);
    p.inputLevel = real (raw.level);
    p.hiCut = on (raw.hicut);
    p.fbInv = on (raw.fbinv);
    p.dlyInv = on (raw.dlyinv);
    p.repeat = on (raw.rpt);
    p.pcmOff = raw.power->load() < 0.5f;
    p.depth = real (raw.lfoDepth);
    p.rate = real (raw.lfoRate);
    p.waveform = real (raw.waveform);
    p.envInv = on (raw.envinv);
    p.clkMode = on (raw.clkmode);
    p.clkNum = kClkNum[index (raw.clknum)];
    p.clkDen = kClkDen[index (raw.clkden)];
    p.offset = real (raw.offset) * 0.001;
    p.lockWin = real (raw.lockWin);
    p.servo = real (raw.servo);
    const auto chase = index (raw.chase);
    p.chaseMul = kChaseMul[chase];
    p.maxBend = real (raw.range);
    p.windRate = kd::ChainEngine::kWindRate[chase];
    p.servoEngaged = (int) raw.tcsrc->load() != 2; // TAPE: the reference is the tape itself
    p.variSpeed = real (raw.vspd);
    p.ips = kd::def::ipsTable[index (raw.ips)];
    p.stock = (int) raw.stock->load();
    p.bias = real (raw.bias);
    p.drive = real (raw.drive);
    p.codeHeadRepro = on (raw.headTC);
    p.eqCurve = (int) raw.eqCurve->load();
    p.wow = real (raw.wow);
    p.flutter = real (raw.flutter);
    p.scrape = real (raw.scrape);
    p.noise = real (raw.noise);
    p.dropSync = on (raw.tstop);
    p.thumbLight = real (raw.thumb);
    p.thumbHeavy = real (raw.thumbhard);
    p.mix = real (raw.mix);
    p.dryTape = on (raw.drytape);
    p.live = on (raw.live);
    p.invertWet = on (raw.invert);
    p.oversampling = 8;
}
