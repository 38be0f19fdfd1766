#include "HostedPlugin.h"

#include <gtest/gtest.h>

// The chunk a host keeps in its project brings a fresh instance back to the same rig.
TEST (HostState, ChunkFromOneInstanceRestoresInAFreshOne)
{
    constexpr int ours = 50;
    auto saved = HostedPlugin::get().create (48000.0, 512);
    ASSERT_NE (saved, nullptr);
    const auto& params = saved->getParameters();
    ASSERT_GE (params.size(), ours);
    // Away from every default; 60/74 is a whole step of LOCK WIN, so the host's copy matches.
    for (int i = 0; i < ours; ++i)
        params[i]->setValueNotifyingHost (params[i]->getNumSteps() <= 6 ? 1.0f - std::round (params[i]->getValue()) : 60.0f / 74.0f);

    juce::MemoryBlock chunk;
    saved->getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 0u);

    auto fresh = HostedPlugin::get().create (48000.0, 512);
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (chunk.getData(), (int) chunk.getSize());
    for (int i = 0; i < ours; ++i)
    {
        const auto* want = params[i];
        const auto* got = fresh->getParameters()[i];
        EXPECT_NEAR (got->getValue(), want->getValue(), 1e-6f) << want->getName (100);
        EXPECT_EQ (got->getCurrentValueAsText(), want->getCurrentValueAsText()) << want->getName (100);
    }
}
