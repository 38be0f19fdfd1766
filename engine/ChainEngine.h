#pragma once

#include "EngineParams.h"

namespace kd
{
// One channel of the studio chain: timecode and servo, transport, delay unit, record side,
// print ring, reproduce side and dry path.
class ChainEngine
{
public:
    using Params = ChainEngineParams;

    // Top excess speed of a wind, as a multiple of play speed, by chase speed FAST, NORM, SLOW.
    static constexpr double kWindRate[3] = { 21.3, 5.75, 2.55 };
};
} // namespace kd
