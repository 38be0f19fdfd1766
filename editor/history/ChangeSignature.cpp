/*
 * Sums one hash per entry, mixing the id's 64-bit hash with the value's exact float bits, so entry
 * order never matters.
 */
#include "ChangeSignature.h"

#include <bit>

namespace kd
{
std::uint64_t changeSignature (const RigSnapshot& snapshot)
{
    using namespace signature;
    std::uint64_t sum = 0;
    for (const auto& [id, value] : snapshot)
    {
        const auto idWord = ((std::uint64_t) id.hashCode64() ^ kSeed) * kPrime;
        sum += (idWord ^ std::bit_cast<std::uint32_t> (value)) * kPrime;
    }
    return sum;
}
} // namespace kd
