#pragma once

#include "ChainEngine.h"

namespace kd
{
// The machine's latency (s) for a record at a rate: the head-gap time at the tape speed plus
// 30 ms, or 20 ms with LIVE on, rounded up to whole samples. The engine reports the same once it
// has run with the record; this gives it ahead of that.
double latencySeconds (const ChainEngine::Params& p, double sampleRate);
} // namespace kd
