#pragma once

#include "tape/HeadGeometry.h"

namespace kd
{
namespace def
{
inline constexpr double ipsTable[3] = { 7.5, 15.0, 30.0 };
}

// The engine's parameter record (kd::ChainEngine::Params). Field order is fixed: the
// processor's mapping, the bounce worker and the tests rely on it.
struct ChainEngineParams
{
    double park = 93.75;            // ms
    bool x2 = false;
    bool memory = false;
    double inputLevel = 1.0;
    double feedback = 0.0;
    bool hiCut = false;
    bool fbInv = false;
    bool dlyInv = false;
    double outMix = 1.0;
    bool pcmOff = false;
    bool repeat = false;
    double sweep = 0.0;
    double depth = 0.0;
    double waveform = 0.0;
    double rate = 0.5;              // Hz
    bool envInv = true;
    bool clkMode = false;           // display only
    int clkNum = 1;
    int clkDen = 1;
    double lockWin = 40.0;          // subframes
    double lockConfirmFrames = 4.0; // fixed
    double frameRate = 30.0;        // fixed
    double offset = 0.0;            // s
    double servo = 1.2;             // s
    double chaseMul = 5.0;
    double maxBend = 0.55;
    bool servoEngaged = true;
    double ips = 15.0;
    int stock = 0;
    bool audioHeadRepro = true;
    bool codeHeadRepro = false;
    double headGap = 1.40625;       // fixed, inches
    double capstanInertia = 0.035;  // fixed, s
    double drive = 1.0;
    double biasFreq = 55000.0;      // fixed, Hz
    double bias = 0.55;
    double wow = 0.0;
    double flutter = 0.0;
    double scrape = 0.0;
    double noise = 0.0;
    bool dropSync = false;
    double thumbLight = 0.0;
    double thumbHeavy = 0.0;
    double variSpeed = 100.0;       // percent
    double windRate = 5.75;
    tape::HeadGeometry geometry;    // fixed
    int eqCurve = 0;                // 0 NAB, 1 CCIR
    double wetGain = 1.0;           // fixed
    bool live = false;
    bool dryTape = false;
    double mix = 0.5;
    bool invertWet = false;
    int oversampling = 8;
};
} // namespace kd
