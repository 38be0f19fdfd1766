/*
 * Checks that a default-constructed ChainEngine::Params holds the expected park, ips, oversampling
 * and gap values.
 */
#include "ChainEngine.h"

#include <gtest/gtest.h>

TEST (EngineParams, DefaultsMatchTheFactoryRecord)
{
    const kd::ChainEngine::Params p;
    EXPECT_DOUBLE_EQ (p.park, 93.75);
    EXPECT_DOUBLE_EQ (p.ips, 15.0);
    EXPECT_EQ (p.oversampling, 8);
    EXPECT_DOUBLE_EQ (p.geometry.gap, 1.18e-4);
}
