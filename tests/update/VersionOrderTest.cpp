/*
 * Pins down kd::versions. component(text, k) reads the leading integer of the k-th dot-separated
 * part, gives 0 where no number leads, and saturates at INT_MAX or INT_MIN. isNewer compares only
 * major, minor and patch.
 */
#include "editor/update/VersionOrder.h"

#include <gtest/gtest.h>

#include <climits>

TEST (VersionOrder, ComponentsReadTheLeadingNumberAndSaturate)
{
    struct Case
    {
        const char* text;
        int k;
        int expected;
    };
    // "1.2b.3" part 1 gives 2 because digits stop at 'b'. "1.beta.3" gives 0. In "1..5" the empty
    // part still counts, so part 2 is 5.
    for (const auto& c : std::initializer_list<Case> { { "0.3.82", 0, 0 },
                                                       { "0.3.82", 2, 82 },
                                                       { "0.4", 2, 0 },
                                                       { "1.2b.3", 1, 2 },
                                                       { "1.beta.3", 1, 0 },
                                                       { " 7.1", 0, 7 },
                                                       { "-2.0", 0, -2 },
                                                       { "", 0, 0 },
                                                       { "99999999999999999999.0.0", 0, INT_MAX },
                                                       { "1.-99999999999999999999", 1, INT_MIN },
                                                       { "1..5", 2, 5 } })
        EXPECT_EQ (kd::versions::component (c.text, c.k), c.expected) << c.text << " component " << c.k;
}

TEST (VersionOrder, NewerByMajorMinorPatchOnly)
{
    struct Case
    {
        const char* found;
        bool newer;
    };
    for (const auto& c : std::initializer_list<Case> { { "0.4", true },
                                                       { "1.0.0", true },
                                                       { "0.3.83", true },
                                                       { "99999999999999999999.0.0", true },
                                                       { "0.3.82", false },
                                                       { "0.3.9", false },
                                                       { "0.3.82.1", false },
                                                       { "0.3", false },
                                                       { "", false },
                                                       { "x.y.z", false } })
        EXPECT_EQ (kd::versions::isNewer (c.found, "0.3.82"), c.newer) << c.found;
}
