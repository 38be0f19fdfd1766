/*
 * Checks the pure functions that compute where the delay unit nulls against the tape heads.
 * nullTargetsFor turns a Params set into a park delay and an offset, and sweepLawDelayMs gives the
 * delay the display shows for a modulator position. Each case starts from default Params, changes
 * a few fields through a lambda and compares the result to 1e-9. Out-of-range and not-a-number
 * inputs are part of the table, so clamping and finite output are pinned down as well.
 */
#include "processor/NullTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using Params = kd::ChainEngine::Params;

struct Case
{
    const char* what;
    // Applied to default-constructed Params, so a case lists only the fields it changes.
    std::function<void (Params&)> set;
    double parkMs, offsetMs;
};

// The head gap at 15 ips is 93.75 ms: with the audio off REPRO and the code off SYNC, the wet
// lags the dry by that much less the offset, and the delay unit's park carries it.
const Case cases[] = {
    { "defaults", [] (Params&) {}, 93.75, -6.25 },
    { "offset 10 ms", [] (Params& p) { p.offset = 0.010; }, 83.75, -6.25 },
    { "park elsewhere", [] (Params& p) { p.park = 50.0; }, 93.75, -6.25 },
    { "30 ips", [] (Params& p) { p.ips = 30.0; }, 46.875, -53.125 },
    { "MANUAL at its top", [] (Params& p) { p.sweep = 1.0; }, 93.75 / std::sqrt (3.0), 93.75 - 100.0 * std::sqrt (3.0) },
    { "MANUAL beyond its top", [] (Params& p) { p.sweep = 4.0; }, 93.75 / std::sqrt (3.0), 93.75 - 100.0 * std::sqrt (3.0) },
    { "full DEPTH leaves MANUAL no say", [] (Params& p) { p.sweep = 1.0; p.depth = 10.0; }, 93.75, -6.25 },
    { "code off REPRO too", [] (Params& p) { p.codeHeadRepro = true; }, 0.0, -100.0 },
    { "audio off SYNC", [] (Params& p) { p.audioHeadRepro = false; }, 0.0, -100.0 },
    { "park past the range", [] (Params& p) { p.park = 5000.0; }, 375.0, 68.75 },
};
} // namespace

// Worked rows: the defaults give park 93.75 and offset -6.25. An offset of 10 ms takes 10 from
// park, giving 83.75, and leaves the offset target alone. Doubling the speed to 30 ips halves the
// gap to 46.875.
TEST (NullTargets, WhereTheRigNulls)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Params p;
        c.set (p);
        const auto t = kd::nullTargetsFor (p);
        EXPECT_NEAR (t.parkMs, c.parkMs, 1e-9);
        EXPECT_NEAR (t.offsetMs, c.offsetMs, 1e-9);
    }
}

TEST (NullTargets, NotANumberStaysFinite)
{
    // A NaN sweep must not spread into either target, whatever the other fields are.
    Params p;
    p.sweep = std::numeric_limits<double>::quiet_NaN();
    const auto t = kd::nullTargetsFor (p);
    EXPECT_TRUE (std::isfinite (t.parkMs));
    EXPECT_TRUE (std::isfinite (t.offsetMs));
}

TEST (NullTargets, SweepLawDelayForTheDisplay)
{
    struct DelayCase
    {
        const char* what;
        std::function<void (Params&)> set;
        double modulator, delayMs;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Worked: at full depth the modulator's top gives 93.75 × 11/6 and its bottom 93.75/6, a ratio
    // of 11. A modulator of 7 clamps to the top. Park is floored at 0.1 ms, and a NaN park gives
    // that floor too. Without x2 the delay stops at 1200 ms; with it, 2000 passes.
    const DelayCase cases[] = {
        { "parked", [] (Params&) {}, 0.0, 93.75 },
        { "full depth, modulator top", [] (Params& p) { p.depth = 10.0; }, 1.0, 93.75 * 11.0 / 6.0 },
        { "full depth, modulator bottom", [] (Params& p) { p.depth = 10.0; }, -1.0, 93.75 / 6.0 },
        { "modulator clamped", [] (Params& p) { p.depth = 10.0; }, 7.0, 93.75 * 11.0 / 6.0 },
        { "shortest", [] (Params& p) { p.park = 0.01; }, 0.0, 0.1 },
        { "range without X2", [] (Params& p) { p.park = 2000.0; }, 0.0, 1200.0 },
        { "range with X2", [] (Params& p) { p.park = 2000.0; p.x2 = true; }, 0.0, 2000.0 },
        { "not a number", [nan] (Params& p) { p.park = nan; }, 0.0, 0.1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Params p;
        c.set (p);
        EXPECT_NEAR (kd::sweepLawDelayMs (p, c.modulator), c.delayMs, 1e-9);
    }
}
