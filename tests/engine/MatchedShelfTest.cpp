/*
 * Checks a first-order shelf set from an analog prototype with a zero at f1, a pole at f2 and DC
 * gain g, where a corner of zero leaves that factor out. Each design is compared with the
 * prototype's magnitude computed here, through magAt or by filtering a sine. Other tests fix that
 * flat designs become the identity with cleared states, while redesigning a non-flat shelf keeps
 * x1 and y1.
 */
#include "Analysis.h"
#include "tape/MatchedShelf.h"

#include <gtest/gtest.h>

namespace
{
using kd::tape::MatchedShelf;

// One prototype: corners in hertz at the given sample rate, and g as the gain at DC.
struct ShelfCase
{
    const char* name;
    double rate, f1, f2, g;
};

// The designs the tape filters use, at record-side and at audio rates.
const ShelfCase kShelves[] = {
    { "treble cut, 15 ips NAB, record side", 384000.0, 4496.3, 3183.1, 1.0 },
    { "bass shelf +20 dB, record side", 384000.0, 50.0487, 5.00487, 10.0 },
    { "treble zero, 48 kHz", 48000.0, 3183.1, 0.0, 1.0 },
    { "treble zero 30 ips, 44.1 kHz", 44100.0, 9094.6, 0.0, 1.0 },
    { "one pole, record side", 384000.0, 0.0, 4496.3, 1.0 },
    { "boost with gain, 96 kHz", 96000.0, 2000.0, 8000.0, 0.5 },
};

double analogGain (const ShelfCase& s, double f)
{
    // Squared magnitudes, so the gain is g·sqrt(zero/pole); with f equal to f1 and no pole, the
    // result is g·√2.
    const double zero = s.f1 > 0.0 ? 1.0 + (f / s.f1) * (f / s.f1) : 1.0;
    const double pole = s.f2 > 0.0 ? 1.0 + (f / s.f2) * (f / s.f2) : 1.0;
    return s.g * std::sqrt (zero / pole);
}

// The frequency at which the analog prototype passes the geometric mean of its DC and
// Nyquist gains (it is monotonic, so bisection in log frequency finds it).
double analogMidpoint (const ShelfCase& s, double target)
{
    // Bisection runs in log frequency between 1 mHz and Nyquist; 200 halvings narrow the span far
    // below double precision.
    double lo = std::log (1e-3), hi = std::log (s.rate / 2.0);
    // A boost rises from g toward Nyquist and a cut falls, which decides which end moves.
    const bool rising = analogGain (s, s.rate / 2.0) > s.g;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        // On a rising curve a gain below target means the midpoint lies higher, so lo moves up; on
        // a falling curve it lies lower, so hi moves down.
        if ((analogGain (s, std::exp (mid)) < target) == rising)
            lo = mid;
        else
            hi = mid;
    }
    return std::exp (0.5 * (lo + hi));
}

TEST (MatchedShelf, MatchesItsPrototypeAtDcNyquistAndTheMidpoint)
{
    for (const auto& s : kShelves)
    {
        SCOPED_TRACE (s.name);
        MatchedShelf shelf;
        shelf.set (s.rate, s.f1, s.f2, s.g);

        const double gN = analogGain (s, s.rate / 2.0);
        // For the 96 kHz boost, gN = 0.5·sqrt(145/10) ≈ 1.904 and gM = sqrt(0.5·1.904) ≈ 0.976.
        const double gM = std::sqrt (s.g * gN);
        EXPECT_NEAR (shelf.magAt (0.0, s.rate), s.g, 1e-10 * s.g);
        EXPECT_NEAR (shelf.magAt (s.rate / 2.0, s.rate), gN, 1e-10 * gN);
        EXPECT_NEAR (shelf.magAt (analogMidpoint (s, gM), s.rate), gM, 1e-9 * gM);
    }
}

TEST (MatchedShelf, RecordSideShelvesFollowTheAnalogCurveThroughTheAudioBand)
{
    // At eight times 48 kHz the matched shelf stays within 0.06 dB of the prototype.
    for (const auto& s : kShelves)
    {
        // Only the 384 kHz record-side designs are held to the 0.06 dB bound.
        if (s.rate < 384000.0)
            continue;
        SCOPED_TRACE (s.name);
        MatchedShelf shelf;
        shelf.set (s.rate, s.f1, s.f2, s.g);
        // Frequencies step by 1.5 from 20 Hz, about 18 points up to 20 kHz.
        for (double f = 20.0; f <= 20000.0; f *= 1.5)
            EXPECT_NEAR (kd::test::toDb (shelf.magAt (f, s.rate) / analogGain (s, f)), 0.0, 0.06) << f;
    }
}

TEST (MatchedShelf, FlatOrDegenerateDesignsAreTheIdentityAndClearTheirStates)
{
    const ShelfCase flat[] = {
        { "no corners, gain ignored", 48000.0, 0.0, 0.0, 10.0 },
        { "equal corners", 48000.0, 1000.0, 1000.0, 1.0 },
        { "corners far above Nyquist", 48000.0, 1e9, 2e9, 1.0 },
    };
    for (const auto& s : flat)
    {
        SCOPED_TRACE (s.name);
        MatchedShelf shelf;
        // A non-flat design run over two samples leaves x1 and y1 nonzero, so the flat redesign is
        // seen to clear them.
        shelf.set (48000.0, 3000.0, 0.0, 1.0);
        shelf.process (0.7);
        shelf.process (-0.2);
        shelf.set (s.rate, s.f1, s.f2, s.g);
        EXPECT_EQ (shelf.b0, 1.0);
        EXPECT_EQ (shelf.b1, 0.0);
        EXPECT_EQ (shelf.a1, 0.0);
        EXPECT_EQ (shelf.x1, 0.0);
        EXPECT_EQ (shelf.y1, 0.0);
        EXPECT_EQ (shelf.process (0.123), 0.123);
    }
}

TEST (MatchedShelf, RedesignKeepsTheRunningStates)
{
    MatchedShelf shelf;
    shelf.set (48000.0, 3183.1, 0.0, 1.0);
    shelf.process (0.5);
    const double y = shelf.process (0.25);
    // A non-flat redesign leaves x1 at the last input, 0.25, and y1 at the last output.
    shelf.set (48000.0, 9094.6, 0.0, 1.0);
    EXPECT_EQ (shelf.x1, 0.25);
    EXPECT_EQ (shelf.y1, y);
}

TEST (MatchedShelf, ASineComesOutAtTheDesignedGain)
{
    constexpr double rate = 48000.0;
    MatchedShelf shelf;
    shelf.set (rate, 3183.1, 0.0, 1.0);
    for (const double f : { 100.0, 3000.0, 10000.0, 20000.0 })
    {
        // Each frequency starts from rest; of 9600 samples, the first 4800 (100 ms) are dropped as
        // transient.
        shelf.clear();
        auto x = kd::test::sine (f, rate, 9600);
        for (auto& v : x)
            v = shelf.process (v);
        const std::span<const double> settled (x.begin() + 4800, x.end());
        EXPECT_NEAR (kd::test::binAmplitude (settled, f, rate), shelf.magAt (f, rate), 1e-3) << f;
    }
}
} // namespace
