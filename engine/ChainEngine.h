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
};
} // namespace kd
