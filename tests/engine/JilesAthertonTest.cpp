#include "tape/Hysteresis.h"
#include "tape/LanePack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using kd::tape::JilesAtherton;
using kd::tape::HysteresisConstants;
using Pack = kd::tape::LanePack<2, 1>;

constexpr double kRate = 384000.0;

// The hysteresis step written out plainly, one magnetisation at a time, as the reference the
// vectorised step must follow.
double plainStep (const JilesAtherton& ja, double rate, double period, double m, double hPrev, double hNew)
{
    const double hd = (hNew - hPrev) * rate;
    const double delta = hd >= 0.0 ? 1.0 : -1.0;
    const double step = period * hd;
    const auto slope = [&] (double mm, double h)
    {
        const double x = (ja.alpha * mm + h) / ja.a;
        double l, dl;
        if (std::abs (x) < 1e-4)
        {
            l = x / 3.0 - x * x * x / 45.0;
            dl = 1.0 / 3.0 - x * x / 15.0;
        }
        else
        {
            l = 1.0 / std::tanh (x) - 1.0 / x;
            dl = 1.0 / (x * x) - 1.0 / (std::sinh (x) * std::sinh (x));
        }
        const double man = ja.ms * l;
        const double dMan = ja.ms / ja.a * dl;
        const double q = (man - mm > 0.0 && hd >= 0.0) || (man - mm < 0.0 && delta < 0.0) ? 1.0 : 0.0;
        double d1 = delta * (1.0 - ja.c) * ja.k - ja.alpha * (man - mm);
        if (std::abs (d1) < 1e-12)
            d1 = d1 < 0.0 ? -1e-12 : 1e-12;
        double d2 = 1.0 - ja.c * ja.alpha * dMan;
        if (std::abs (d2) < 1e-12)
            d2 = 1e-12;
        return step * (ja.c * dMan + (1.0 - ja.c) * q * (man - mm) / d1) / d2;
    };
    const double k1 = slope (m, hNew);
    const double k2 = slope (m + k1 / 2.0, hNew + step / 2.0);
    const double k3 = slope (m + k2 / 2.0, hNew + step / 2.0);
    const double k4 = slope (m + k3, hNew + step);
    double next = m + (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
    if (! std::isfinite (next))
        next = 0.0;
    return std::clamp (next, -4.0 * ja.ms, 4.0 * ja.ms);
}

double fastStep (const JilesAtherton& ja, double m, double hPrev, double hNew)
{
    double lanes[4] = { m, 0.0, 0.0, 0.0 }, before[4] = { hPrev, 0.0, 0.0, 0.0 }, trace[4];
    const double after[4] = { hNew, 0.0, 0.0, 0.0 };
    kd::tape::hysteresisSteps (HysteresisConstants (ja, kRate, 1.0 / kRate), lanes, before, after, trace, 1);
    return lanes[0];
}

TEST (JilesAtherton, VectorExpm1IsWithinAFewUlp)
{
    // Dense over the range the Langevin function uses, plus the range reduction's seams.
    std::vector<double> xs { 0.0, -1e-300, -1e-20, -1e-9, -0.3465735902799726, -0.34657359027997264,
                             -1.0397207708399179, -39.999, -40.0, -41.0, -700.0, -1e300 };
    for (double x = -45.0; x < 0.0; x += 0.00731)
        xs.push_back (x);
    for (double x = -1e-3; x < -1e-15; x *= 0.9)
        xs.push_back (x);
    for (const double x : xs)
    {
        const double got = kd::tape::expm1OfMinusTwice (Pack (-0.5 * x)).v[0][0];
        const double want = std::expm1 (x);
        ASSERT_NEAR (got, want, 2.0 * std::numeric_limits<double>::epsilon() * std::max (std::abs (want), 1e-300)) << x;
    }
    EXPECT_TRUE (std::isnan (kd::tape::expm1OfMinusTwice (Pack (std::numeric_limits<double>::quiet_NaN())).v[0][0]));
}

TEST (JilesAtherton, VectorStepFollowsThePlainEquations)
{
    // States and fields over the whole working range: near the Langevin series' edge, around
    // zero field, deep in saturation, on rising and falling fields, every stock's coating.
    const double states[] = { 0.0, 1.0, -250.0, 3000.0, -45000.0, 120000.0, -300000.0, 349000.0, 700000.0 };
    const double fields[] = { 0.0, 1e-3, -2.2, 2.2, 30.0, -700.0, 5000.0, -22000.0, 33000.0, 60000.0, -90000.0, 300000.0 };
    const double moves[] = { 0.0, 1e-6, -0.5, 12.0, -150.0, 900.0, -4000.0 };
    for (int stock = 0; stock < 4; ++stock)
    {
        const auto ja = kd::tape::stockMagnetics (stock).ja;
        for (const double m : states)
            for (const double h : fields)
                for (const double move : moves)
                {
                    const double expected = plainStep (ja, kRate, 1.0 / kRate, m, h - move, h);
                    const double got = fastStep (ja, m, h - move, h);
                    // Compared to the change the step makes. Near zero field coth x - 1/x cancels,
                    // so the plain form itself is only good to about 5e-8 of the change there
                    // (checked against long double); the two forms must agree that well.
                    const double scale = std::abs (expected - m) + 1e-3;
                    ASSERT_NEAR (got, expected, 2e-7 * scale)
                        << "stock " << stock << " m " << m << " h " << h << " move " << move;
                }
    }
}

TEST (JilesAtherton, RunOfStepsFollowsThePlainEquations)
{
    // Many steps in one call, each lane its own field: every step must follow the plain
    // equations from where the step before left the tape. The lanes carry a recording under
    // bias, small moves about zero field, jumps far larger than any recording makes, and a
    // field that stands still.
    constexpr int kSteps = 32;
    for (int stock = 0; stock < 4; ++stock)
    {
        const auto ja = kd::tape::stockMagnetics (stock).ja;
        const HysteresisConstants k (ja, kRate, 1.0 / kRate);
        double fields[4 * kSteps];
        for (int i = 0; i < kSteps; ++i)
        {
            fields[4 * i] = 33000.0 * std::sin (0.9 * i) + 25000.0 * std::sin (0.05 * i);
            fields[4 * i + 1] = 2.0 * std::sin (1.3 * i);
            fields[4 * i + 2] = (i / 3) % 2 == 0 ? 300000.0 : -300000.0;
            fields[4 * i + 3] = -7000.0;
        }
        const double m0[4] = { 0.0, 150.0, -1.2e6, 340000.0 }, h0[4] = { 0.0, 0.0, 0.0, -7000.0 };

        double m[4], h[4], trace[4 * kSteps];
        std::copy (m0, m0 + 4, m);
        std::copy (h0, h0 + 4, h);
        kd::tape::hysteresisSteps (k, m, h, fields, trace, kSteps);
        for (int lane = 0; lane < 4; ++lane)
        {
            double before = m0[lane], field = h0[lane];
            for (int i = 0; i < kSteps; ++i)
            {
                const double next = fields[4 * i + lane];
                const double expected = plainStep (ja, kRate, 1.0 / kRate, before, field, next);
                const double got = trace[4 * i + lane];
                ASSERT_NEAR (got, expected, 2e-7 * (std::abs (expected - before) + 1e-3))
                    << "stock " << stock << " lane " << lane << " step " << i;
                before = got;
                field = next;
            }
            EXPECT_EQ (m[lane], before);
            EXPECT_EQ (h[lane], field);
        }

        // The same bits on both instruction sets.
        double sse2[4], hSse2[4], traceSse2[4 * kSteps];
        std::copy (m0, m0 + 4, sse2);
        std::copy (h0, h0 + 4, hSse2);
        kd::tape::detail::hysteresisStepsSse2 (k, sse2, hSse2, fields, traceSse2, kSteps);
        for (int i = 0; i < 4 * kSteps; ++i)
            ASSERT_EQ (traceSse2[i], trace[i]) << i;

        // And in the two-lane form (a mono channel) each lane as in the four-lane one.
        double twoFields[2 * kSteps];
        for (int i = 0; i < kSteps; ++i)
        {
            twoFields[2 * i] = fields[4 * i + 2];
            twoFields[2 * i + 1] = fields[4 * i];
        }
        using TwoLanes = void (*) (const HysteresisConstants&, double*, double*, const double*, double*, int) noexcept;
        for (const TwoLanes two : { &kd::tape::hysteresisStepsTwo, &kd::tape::detail::hysteresisStepsTwoSse2 })
        {
            double m2[2] = { m0[2], m0[0] }, h2[2] = { h0[2], h0[0] }, trace2[2 * kSteps];
            two (k, m2, h2, twoFields, trace2, kSteps);
            for (int i = 0; i < kSteps; ++i)
            {
                ASSERT_EQ (trace2[2 * i], trace[4 * i + 2]) << i;
                ASSERT_EQ (trace2[2 * i + 1], trace[4 * i]) << i;
            }
        }
    }
}

TEST (JilesAtherton, EveryLaneAndInstructionSetGivesTheSameResult)
{
    // The same state and field give the same bits in every lane of the step, on SSE2 and on
    // AVX2 (where this machine has it), whatever the other lanes hold.
    const JilesAtherton ja;
    const HysteresisConstants k (ja, kRate, 1.0 / kRate);
    struct Case
    {
        double m, hPrev, hNew;
    };
    const Case cases[] = { { 1000.0, 200.0, 260.0 }, { -3e5, 1e4, -2e4 }, { 0.0, 0.0, 3.0 }, { 5e4, 33000.0, 32990.0 },
                           { 0.0, -1.0, 1.0 } }; // the last near zero field
    for (const auto& c : cases)
    {
        const double expected = fastStep (ja, c.m, c.hPrev, c.hNew);
        for (std::size_t lane = 0; lane < 4; ++lane)
        {
            double m[4] = { -5000.0, 7.0, 2e5, -1.0 }, hPrev[4] = { 9000.0, 1.0, -4e4, 0.0 }, hNew[4] = { 8000.0, 2.0, -3e4, 0.5 };
            m[lane] = c.m;
            hPrev[lane] = c.hPrev;
            hNew[lane] = c.hNew;
            double sse2[4], avx2[4], hSse2[4], hAvx2[4], traceSse2[4], traceAvx2[4];
            std::copy (m, m + 4, sse2);
            std::copy (m, m + 4, avx2);
            std::copy (hPrev, hPrev + 4, hSse2);
            std::copy (hPrev, hPrev + 4, hAvx2);
            kd::tape::detail::hysteresisStepsSse2 (k, sse2, hSse2, hNew, traceSse2, 1);
            EXPECT_EQ (sse2[lane], expected) << lane;
            if (kd::tape::detail::hasAvx2())
            {
                kd::tape::detail::hysteresisStepsAvx2 (k, avx2, hAvx2, hNew, traceAvx2, 1);
                for (std::size_t i = 0; i < 4; ++i)
                    EXPECT_EQ (avx2[i], sse2[i]) << lane << " " << i;
            }
        }
    }
}

TEST (JilesAtherton, TracesAHysteresisLoopThatSaturates)
{
    // A slow triangle of field between +-200 kA/m: on the way up the tape lags below the
    // falling branch at the same field, and at the top it is near Ms.
    const JilesAtherton ja;
    double m = 0.0, h = 0.0;
    double risingAtZero = 0.0, fallingAtZero = 0.0, top = 0.0;
    for (int cycle = 0; cycle < 3; ++cycle)
        for (const double direction : { 1.0, -1.0, -1.0, 1.0 })
            for (int i = 0; i < 4000; ++i)
            {
                const double next = h + direction * 50.0;
                m = fastStep (ja, m, h, next);
                if (h < 0.0 && next >= 0.0)
                    risingAtZero = m;
                if (h > 0.0 && next <= 0.0)
                    fallingAtZero = m;
                h = next;
                top = std::max (top, m);
            }
    EXPECT_LT (risingAtZero, 0.0);
    EXPECT_GT (fallingAtZero, 0.0);
    EXPECT_NEAR (risingAtZero, -fallingAtZero, 0.01 * ja.ms);
    EXPECT_GT (top, 0.8 * ja.ms);
    EXPECT_LT (top, ja.ms);
}

TEST (JilesAtherton, StepsStayFiniteAndBounded)
{
    const JilesAtherton ja;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        double m, hPrev, hNew;
    };
    const Case cases[] = {
        { "field not a number", 1000.0, 0.0, nan },
        { "state not a number", nan, 0.0, 100.0 },
        { "infinite field", 0.0, 0.0, inf },
        { "enormous field step", 0.0, 0.0, 1e12 },
        { "enormous negative step", 0.0, 0.0, -1e12 },
        { "state far beyond saturation", 1e9, 0.0, 10.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const double m = fastStep (ja, c.m, c.hPrev, c.hNew);
        EXPECT_TRUE (std::isfinite (m));
        EXPECT_LE (std::abs (m), 4.0 * ja.ms);
        EXPECT_EQ (m, plainStep (ja, kRate, 1.0 / kRate, c.m, c.hPrev, c.hNew));
    }
    // No field change, no change of magnetisation.
    EXPECT_EQ (fastStep (ja, 1234.0, 500.0, 500.0), 1234.0);
}
} // namespace
