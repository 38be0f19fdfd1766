#include "processor/HostPosition.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
}

// A host that plays on while changing its block size from block to block is not jumping.
TEST (HostPosition, VaryingBlockSizesAreNoJump)
{
    kd::HostPosition position;
    const int sizes[] = { 4096, 64, 1, 4096, 480, 1, 1, 2048, 37 };
    long long samples = 0;
    for (int size : sizes)
    {
        EXPECT_FALSE (position.follow ((double) samples / rate, size, rate)) << "block of " << size;
        samples += size;
    }
}

TEST (HostPosition, ReportsAJumpBySize)
{
    kd::HostPosition position;
    EXPECT_FALSE (position.follow (10.0, 512, rate)); // the first block has nothing to expect
    const double next = 10.0 + 512.0 / rate;
    EXPECT_FALSE (position.follow (next + 0.04, 512, rate)); // within 50 ms
    const auto jump = position.follow (next + 0.04 + 512.0 / rate + 2.0, 512, rate);
    ASSERT_TRUE (jump);
    EXPECT_NEAR (*jump, 2.0, 1e-9);
    EXPECT_TRUE (position.follow (0.0, 512, rate)); // back to the start
}

TEST (HostPosition, StartsAfreshAfterAStop)
{
    kd::HostPosition position;
    position.follow (1.0, 512, rate);
    position.lose();
    EXPECT_FALSE (position.follow (30.0, 512, rate));
}
