/*
 * Tests the record-side equalisation: the pre-emphasis and bass shelves that RecordEqSet designs
 * for a curve number and a tape speed at eight times the audio rate, the Deemphasis shelf, and
 * droop compensation against the loss in the upsampling FIR and the decimator. Magnitudes are
 * compared with analog prototypes formed from complex factors. Other tests check that adopt takes
 * another set's coefficients but keeps the running states, and that invalidateFor with a new rate
 * drops designs cached for the old one.
 */
#include "Analysis.h"
#include "tape/DecimFir.h"
#include "tape/RecordEq.h"
#include "tape/UpsampFir.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
using kd::tape::Deemphasis;
using kd::tape::MatchedShelf;
using kd::tape::RecordEqSet;

constexpr double kFs = 48000.0;
// 384 kHz, the rate the designs run at when design is given an oversampling factor of 8.
constexpr double kRate = 8.0 * kFs;

// A corner of zero drops its factor; with f at zeroHz and no pole the result is +3.01 dB.
double analogDb (double f, double zeroHz, double poleHz)
{
    const double zero = zeroHz > 0.0 ? std::abs (std::complex (1.0, f / zeroHz)) : 1.0;
    const double pole = poleHz > 0.0 ? std::abs (std::complex (1.0, f / poleHz)) : 1.0;
    return kd::test::toDb (zero / pole);
}

struct CurveCase
{
    int curve;
    double ips;
    double zeroHz, poleHz; // pre-emphasis; the de-emphasis pole sits at the zero
    bool bassShelf;
};

// Curve 0 keeps the same corners at 15 and 7.5 ips, while curve 1 halves them with each halving of
// speed (12845.6, 6422.8, 3211.4).
const CurveCase kCurves[] = {
    { 0, 15.0, 4496.3, 3183.1, true },
    { 0, 7.5, 4496.3, 3183.1, true },
    { 0, 30.0, 12845.6, 9094.6, false },
    { 1, 30.0, 12845.6, 9094.6, false },
    { 1, 15.0, 6422.8, 4547.3, false },
    { 1, 7.5, 3211.4, 2273.6, false },
};

TEST (RecordEq, EmphasisCornersFollowCurveAndSpeed)
{
    for (const auto& c : kCurves)
    {
        SCOPED_TRACE (testing::Message() << "curve " << c.curve << " at " << c.ips << " ips");
        RecordEqSet eq;
        eq.design (c.curve, c.ips, kFs, 8);
        Deemphasis de;
        // The de-emphasis shelf is given its rate before update designs it.
        de.invalidateFor (kRate);
        de.update (c.curve, c.ips);
        for (double f = 50.0; f < 20000.0; f *= 1.3)
        {
            EXPECT_NEAR (kd::test::toDb (eq.preEmphasis.magAt (f, kRate)), analogDb (f, c.zeroHz, c.poleHz), 0.01) << f;
            EXPECT_NEAR (kd::test::toDb (de.shelf.magAt (f, kRate)), analogDb (f, 0.0, c.zeroHz), 0.15) << f;
        }
        // Around the tape the two make a first-order lowpass at the curve's treble corner.
        const double both = eq.preEmphasis.magAt (c.poleHz, kRate) * de.shelf.magAt (c.poleHz, kRate);
        EXPECT_NEAR (kd::test::toDb (both), -3.01, 0.1);
    }
}

TEST (RecordEq, BassShelfOnlyForNabBelowThirtyIps)
{
    for (const auto& c : kCurves)
    {
        SCOPED_TRACE (testing::Message() << "curve " << c.curve << " at " << c.ips << " ips");
        RecordEqSet eq;
        eq.design (c.curve, c.ips, kFs, 8);
        if (c.bassShelf)
        {
            // +20 dB at DC falling to unity above 50 Hz (3180 us).
            EXPECT_NEAR (eq.lowShelf.magAt (0.0, kRate), 10.0, 1e-9);
            for (double f = 1.0; f < 20000.0; f *= 1.5)
                EXPECT_NEAR (kd::test::toDb (eq.lowShelf.magAt (f, kRate)), 20.0 + analogDb (f, 50.0487, 5.00487), 0.01) << f;
        }
        else
        {
            EXPECT_EQ (eq.lowShelf.b0, 1.0);
            EXPECT_EQ (eq.lowShelf.b1, 0.0);
            EXPECT_EQ (eq.lowShelf.a1, 0.0);
        }
    }
}

TEST (RecordEq, DroopCompensationFlattensTheResamplingLoss)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        for (const double ips : { 7.5, 15.0, 30.0 })
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz, " << ips << " ips");
            RecordEqSet eq;
            eq.design (0, ips, fs, 8);
            const double rate = 8.0 * fs;
            for (std::size_t m = 0; m < 3; ++m)
            {
                // Each of the three droop gains must lie in [0, 16].
                EXPECT_GE (eq.droop.g[m], 0.0);
                EXPECT_LE (eq.droop.g[m], 16.0);
            }
            EXPECT_LT (eq.fitError, 0.5);

            double worst = 0.0;
            for (double f = 1000.0; f <= 20000.0; f *= 1.05)
            {
                // Rebuilt here: each stage adds g times the input minus a one-pole lowpass with
                // coefficient c; at DC every term is 1 - c/c = 0, so h is 1.
                std::complex<double> h = 1.0;
                const auto z1 = std::polar (1.0, -2.0 * std::numbers::pi * f / rate);
                for (std::size_t m = 0; m < 3; ++m)
                    h += eq.droop.g[m] * (1.0 - eq.droop.c[m] / (1.0 - (1.0 - eq.droop.c[m]) * z1));
                // Droop, upsampler and decimator together must stay within the design's own
                // fitError plus 0.05 dB.
                const double path = std::abs (h) * kd::tape::UpsampFir::magAt (8, f, fs) * kd::tape::decimatorMagAt (f, rate);
                worst = std::max (worst, std::abs (kd::test::toDb (path)));
            }
            EXPECT_LT (worst, eq.fitError + 0.05);
        }
}

TEST (RecordEq, AdoptingADesignKeepsRunningStatesAndMatchesAFreshDesign)
{
    RecordEqSet cached;
    cached.design (0, 15.0, kFs, 8);

    RecordEqSet running;
    running.design (1, 30.0, kFs, 8);
    // Fifty samples of a large sine leave every state nonzero before the adopt.
    for (int i = 0; i < 50; ++i)
        running.process (std::sin (i * 0.3) * 30000.0);
    const auto lp = running.droop.lp;
    const double x1 = running.preEmphasis.x1, y1 = running.lowShelf.y1;

    running.adopt (cached);
    EXPECT_TRUE (running.isFor (0, 15.0, kFs));
    EXPECT_FALSE (running.isFor (0, 15.0, 44100.0));
    EXPECT_EQ (running.droop.lp, lp);
    EXPECT_EQ (running.preEmphasis.x1, x1);
    EXPECT_EQ (running.lowShelf.y1, y1);
    EXPECT_EQ (running.droop.c, cached.droop.c);
    EXPECT_EQ (running.droop.g, cached.droop.g);
    EXPECT_EQ (running.preEmphasis.b0, cached.preEmphasis.b0);
    EXPECT_EQ (running.lowShelf.a1, cached.lowShelf.a1);
    EXPECT_EQ (running.fitError, cached.fitError);
}

TEST (RecordEq, ANewRecordRateDropsTheDesigns)
{
    RecordEqSet eq;
    eq.design (0, 15.0, kFs, 8);
    // The same 384 kHz the set was designed for keeps the design; 4 × 48 kHz drops it.
    eq.invalidateFor (kRate);
    EXPECT_TRUE (eq.isFor (0, 15.0, kFs));
    eq.invalidateFor (4.0 * kFs);
    EXPECT_FALSE (eq.isFor (0, 15.0, kFs));

    Deemphasis de;
    de.invalidateFor (kRate);
    de.update (0, 15.0);
    const MatchedShelf designed = de.shelf;
    de.invalidateFor (4.0 * kFs);
    de.update (0, 15.0);
    // Once redesigned at the new rate, the shelf's coefficients differ.
    EXPECT_NE (de.shelf.b0, designed.b0);
}
} // namespace
