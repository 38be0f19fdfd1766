#pragma once

#include "ChainEngine.h"

namespace kd
{
// Where the rig nulls: the park (ms) that puts the wet on the dry as the controls stand, and the
// offset (ms) that does it with park at 100 ms. The null commands ride or jump onto these.
struct NullTargets
{
    double parkMs = 0.0;
    double offsetMs = 0.0;
};

NullTargets nullTargetsFor (const ChainEngine::Params& p);

// The delay unit's delay (ms) by its sweep law, with the modulator m (-1..1), as the display shows it.
double sweepLawDelayMs (const ChainEngine::Params& p, double modulator);
} // namespace kd
