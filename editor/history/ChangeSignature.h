#pragma once

#include "RigSnapshot.h"

#include <cstdint>

namespace kd
{
// The seed and multiplier of the change signatures: this one over a rig snapshot, and the
// session's dirty signature over the whole rig and its audio, which folds its words in the
// same way.
namespace signature
{
    inline constexpr std::uint64_t kSeed = 0x14650FB0739D0383ull;
    inline constexpr std::uint64_t kPrime = 0x100000001B3ull;
} // namespace signature

// One number that changes when any value of the snapshot changes, bit for bit. Each entry is
// hashed on its own and the hashes are summed, so the order of the entries does not count.
// The empty snapshot gives 0. Only compared within one run, never stored.
std::uint64_t changeSignature (const RigSnapshot& snapshot);
} // namespace kd
