/*
 * Tests the PCM42 delay unit through its public calls, each test starting from a fresh unit
 * prepared at 48 kHz. Every step calls advance, which returns the current delay, before pass,
 * which writes one code and returns a Readback. writeRamp writes the sample index as the code, so
 * any readback can be checked with plain arithmetic. Table-driven cases cover the sweep law,
 * reader integrity and LFO shape. Single tests cover jam, switching off, envelope-controlled width
 * and the infinite-repeat loop.
 */
#include "chain/PCM42.h"

#include "EngineParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr double fs = 48000.0;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// Above 0.708 the excess level is squeezed exponentially toward 1. For a level of 1 the excess is
// 0.292, giving about 0.932.
const double soft1 = 0.708 + 0.292 * (1.0 - std::exp (-5.0 * 0.292)); // a full level, soft-limited

kd::chain::PCM42 preparedUnit()
{
    kd::chain::PCM42 unit;
    unit.prepare (fs);
    return unit;
}

// Writes code = sample number, one per sample, and returns the last readback.
kd::chain::PCM42::Readback writeRamp (kd::chain::PCM42& unit, long from, long count)
{
    kd::chain::PCM42::Readback back;
    for (long i = from; i < from + count; ++i)
    {
        unit.advance (0.0);
        back = unit.pass (static_cast<double> (i));
    }
    return back;
}
} // namespace

TEST (DelayUnit, RingIsSizedForSixSecondsAndTheLongestRange)
{
    auto unit = preparedUnit();
    // Six seconds at 48 kHz is 288000 samples, plus 8. At 96 kHz the same rule gives 576008.
    EXPECT_EQ (unit.ringLength(), 288008);
    unit.prepare (96000.0);
    EXPECT_EQ (unit.ringLength(), 576008);
}

TEST (DelayUnit, ReadsBackTheCodeDelayedByTheParkedTime)
{
    auto unit = preparedUnit();
    const auto back = writeRamp (unit, 0, 10000);
    EXPECT_DOUBLE_EQ (unit.delay(), 0.09375);
    // 93.75 ms is a read 4500 samples back, where one sample back is this step's code.
    EXPECT_NEAR (back.code, 9999.0 - 4499.0, 1e-9);
    EXPECT_TRUE (back.readerOk);

    // One sample back is the code written in this same step; fractions interpolate.
    EXPECT_DOUBLE_EQ (unit.readFrac (1.0), 9999.0);
    // Two and three samples back hold 9998 and 9997, so 2.5 lands halfway at 9997.5. A delay of
    // 1234.25 sits a quarter of the way from 8766 toward the older 8765.
    EXPECT_NEAR (unit.readFrac (2.5), 9997.5, 1e-9);
    EXPECT_NEAR (unit.readFrac (1234.25), 9999.0 - 1233.25, 1e-9);
    // Out-of-range and non-numeric delays stay inside the ring.
    EXPECT_DOUBLE_EQ (unit.readFrac (0.0), 9999.0);
    EXPECT_DOUBLE_EQ (unit.readFrac (notANumber), 9999.0);
}

TEST (DelayUnit, AfterAJamEveryReadGivesTheCodeAtTheJamUntilNewCodeArrives)
{
    auto unit = preparedUnit();
    writeRamp (unit, 0, 10000);
    unit.jam (-7.0);
    EXPECT_EQ (unit.writtenCount(), 0);

    // 4400 steps stay short of the 4500-sample delay, so every read still falls before the jam and
    // returns the jam code.
    for (long i = 0; i < 4400; ++i)
    {
        unit.advance (0.0);
        ASSERT_EQ (unit.pass (static_cast<double> (20000 + i)).code, -7.0) << "sample " << i;
    }
    const auto back = writeRamp (unit, 24400, 200);
    // 4600 codes have now been written since the jam, more than the delay. The read 4500 back
    // therefore reaches code 20100, written after it.
    EXPECT_NEAR (back.code, 24599.0 - 4499.0, 1e-9);
}

TEST (DelayUnit, SweepLawSpansItsRangeAroundThePark)
{
    struct Case
    {
        const char* what;
        double park, sweep, depth;
        bool x2, memory;
        double lowest, highest; // delay over one LFO cycle, seconds
    };
    const double p = 0.09375, r3 = std::sqrt (3.0);
    // Full depth swings the delay from 1/6 to 11/6 of the park and overrides MANUAL. Half depth
    // keeps half of MANUAL's power (3^0.25) with a swing of 5/12 each way. Depth is clamped to
    // 0..10. The delay is capped at the range (1.2 s, 2.4 s with x2) and floored at 0.1 ms. A NaN
    // park falls to that floor, while a NaN sweep reads as -1.
    const Case cases[] = {
        { "parked", 93.75, 0.0, 0.0, false, false, p, p },
        { "MANUAL top", 93.75, 1.0, 0.0, false, false, p * r3, p * r3 },
        { "MANUAL bottom", 93.75, -1.0, 0.0, false, false, p / r3, p / r3 },
        { "full depth", 93.75, 0.0, 10.0, false, false, p / 6.0, p * 11.0 / 6.0 },
        { "full depth ignores MANUAL", 93.75, 1.0, 10.0, false, false, p / 6.0, p * 11.0 / 6.0 },
        { "half depth", 93.75, 1.0, 5.0, false, false, p * std::pow (3.0, 0.25) / 12.0 * 7.0,
          p * std::pow (3.0, 0.25) / 12.0 * 17.0 },
        { "depth above 10", 93.75, 0.0, 25.0, false, false, p / 6.0, p * 11.0 / 6.0 },
        { "negative depth", 93.75, 0.0, -3.0, false, false, p, p },
        { "range 1200 ms", 3000.0, 0.0, 0.0, false, false, 1.2, 1.2 },
        { "x2: 2400 ms", 3000.0, 0.0, 0.0, true, false, 2.4, 2.4 },
        { "x2 and memory: 4800 ms", 3000.0, 0.0, 0.0, true, true, 3.0, 3.0 },
        { "MANUAL capped at the range", 1000.0, 1.0, 0.0, false, false, 1.2, 1.2 },
        { "below 0.1 ms", 0.05, -1.0, 0.0, false, false, 0.0001, 0.0001 },
        { "park not a number", notANumber, 0.0, 0.0, false, false, 0.0001, 0.0001 },
        { "sweep not a number", 93.75, notANumber, 0.0, false, false, p / r3, p / r3 },
    };
    for (const auto& c : cases)
    {
        auto unit = preparedUnit();
        kd::ChainEngineParams rec;
        rec.park = c.park;
        rec.sweep = c.sweep;
        rec.depth = c.depth;
        rec.x2 = c.x2;
        rec.memory = c.memory;
        rec.waveform = 1.0; // square: the modulator sits at +1 then -1
        rec.rate = 12.0;
        unit.setParams (rec);
        // Both start beyond any delay in the table, so the first value sets them.
        double lo = 1e9, hi = -1e9;
        // At 12 Hz one LFO cycle is 48000 / 12 = 4000 samples, so the loop sees both halves of the
        // square.
        for (int i = 0; i < 4000; ++i)
        {
            const double d = unit.advance (0.0);
            lo = std::min (lo, d);
            hi = std::max (hi, d);
        }
        EXPECT_NEAR (lo, c.lowest, 1e-12) << c.what;
        EXPECT_NEAR (hi, c.highest, 1e-12) << c.what;
    }
}

TEST (DelayUnit, ReaderIntegrityFollowsTheFrontPanel)
{
    struct Case
    {
        const char* what;
        double inputLevel, feedback, outMix;
        bool x2, hiCut;
        double integrity;
        bool readerOk;
    };
    // The expected values put integrity at the soft-limited input level times a mix factor: 0.1 at
    // the 0.5 detent, 0.45 at 0.7 and 0 at 0.05. It is scaled by 0.72 under x2 and by 0.505 at
    // feedback 0.9, and by a further 0.88 when HI CUT meets positive feedback. Negative feedback
    // counts as none. readerOk is false here for integrities of 0.3 and lower, and true from about
    // 0.42 up.
    const Case cases[] = {
        { "full output", 1.0, 0.0, 1.0, false, false, soft1, true },
        { "mix centre detent: two codes", 1.0, 0.0, 0.5, false, false, 0.1 * soft1, false },
        { "mix off centre", 1.0, 0.0, 0.7, false, false, 0.45 * soft1, true },
        { "dry only", 1.0, 0.0, 0.05, false, false, 0.0, false },
        { "x2", 1.0, 0.0, 1.0, true, false, 0.72 * soft1, true },
        // Only the input level is soft-limited, not the level with its feedback.
        { "feedback 0.9", 1.0, 0.9, 1.0, false, false, 0.505 * soft1, true },
        { "feedback 0.9, HI CUT", 1.0, 0.9, 1.0, false, true, 0.88 * 0.505 * soft1, true },
        { "HI CUT without feedback", 1.0, 0.0, 1.0, false, true, soft1, true },
        { "negative feedback", 1.0, -0.2, 1.0, false, false, soft1, true },
        { "half level: not limited", 0.5, 0.0, 1.0, false, false, 0.5, true },
        { "low level", 0.3, 0.0, 1.0, false, false, 0.3, false },
    };
    for (const auto& c : cases)
    {
        auto unit = preparedUnit();
        kd::ChainEngineParams rec;
        rec.inputLevel = c.inputLevel;
        rec.feedback = c.feedback;
        rec.outMix = c.outMix;
        rec.x2 = c.x2;
        rec.hiCut = c.hiCut;
        unit.setParams (rec);
        const auto back = writeRamp (unit, 0, 10);
        EXPECT_NEAR (back.integrity, c.integrity, 1e-12) << c.what;
        EXPECT_EQ (back.readerOk, c.readerOk) << c.what;
    }
}

TEST (DelayUnit, CodeLevelMeterSettlesOnTheLimitedLevel)
{
    auto unit = preparedUnit();
    kd::ChainEngineParams rec;
    rec.feedback = 0.9;
    unit.setParams (rec);
    writeRamp (unit, 0, 4000);
    // Unlike integrity, the meter limits the level with feedback added, 1 + 0.9 = 1.9, whose
    // excess over 0.708 is 1.192. The 4000 writes let it settle.
    EXPECT_NEAR (unit.codeLevel(), 0.708 + 0.292 * (1.0 - std::exp (-5.0 * (1.9 - 0.708))), 1e-6);
}

TEST (DelayUnit, SwitchedOffPassesTheCodeUntouched)
{
    auto unit = preparedUnit();
    writeRamp (unit, 0, 100);
    kd::ChainEngineParams rec;
    rec.pcmOff = true;
    unit.setParams (rec);
    unit.advance (0.0);
    const auto back = unit.pass (123.5);
    EXPECT_EQ (back.code, 123.5);
    EXPECT_EQ (back.integrity, 1.0);
    EXPECT_TRUE (back.readerOk);
    // Nothing is written while switched off, so the count stays at the 100 ramp codes.
    EXPECT_EQ (unit.writtenCount(), 100);
}

TEST (DelayUnit, LfoShapeAndRate)
{
    // FEEDBACK 0.9 raises the sine to the power 7.2; a rate that is not a number runs at 0.05 Hz.
    struct Case
    {
        const char* what;
        double rate, feedback;
        long samples;
        double modulator;
    };
    // At 1 Hz, 4000 samples are 1/12 of a cycle, 30 degrees, where the sine is 0.5; 12000 samples
    // reach 90 degrees. The NaN rate runs for one second, 48000 samples. A rate of 100 capped to
    // 12 Hz covers a quarter cycle in 1000 samples.
    const Case cases[] = {
        { "plain sine at 1 Hz, 30 degrees", 1.0, 0.0, 4000, 0.5 },
        { "feedback 0.9 squares it up", 1.0, 0.9, 4000, std::pow (0.5, 7.2) },
        { "feedback 0.9 at the crest", 1.0, 0.9, 12000, 1.0 },
        { "rate not a number", notANumber, 0.0, 48000, std::sin (2.0 * std::numbers::pi * 0.05) },
        { "rate capped at 12 Hz", 100.0, 0.0, 1000, 1.0 },
    };
    for (const auto& c : cases)
    {
        auto unit = preparedUnit();
        kd::ChainEngineParams rec;
        rec.rate = c.rate;
        rec.feedback = c.feedback;
        unit.setParams (rec);
        for (long i = 0; i < c.samples; ++i)
            unit.advance (0.0);
        EXPECT_NEAR (unit.modulator(), c.modulator, 1e-6) << c.what;
    }
}

namespace
{
struct WidthTrace
{
    double afterSilence = 0.0; // width after half a second of silence
    // Both start past the ends of any width seen here, so the first burst sample sets them.
    double lowest = 2.0, highest = -1.0; // width during the burst that follows
};

// Half a second of silence, then half a second of a 1 kHz burst.
WidthTrace traceWidth (double waveform, bool envInv, double level)
{
    auto unit = preparedUnit();
    kd::ChainEngineParams rec;
    rec.waveform = waveform;
    rec.envInv = envInv;
    unit.setParams (rec);
    WidthTrace t;
    for (long i = 0; i < 48000; ++i)
    {
        // Sample 24000 is half a second at 48 kHz, where the 1 kHz burst starts.
        const double x = i < 24000 ? 0.0 : level * std::sin (2.0 * std::numbers::pi * 1000.0 * static_cast<double> (i) / fs);
        unit.advance (x);
        // Sample 23999 is the last silent sample.
        if (i == 23999)
            t.afterSilence = unit.sweepWidth();
        if (i >= 24000)
        {
            t.lowest = std::min (t.lowest, unit.sweepWidth());
            t.highest = std::max (t.highest, unit.sweepWidth());
        }
    }
    return t;
}
} // namespace

TEST (DelayUnit, EnvelopeSetsTheWidthOnlyAroundTheCentreDetent)
{
    // At waveform 0 and 1 the width stays exactly 1 even with INV ENV on, through silence and
    // burst alike.
    for (const double waveform : { 0.0, 1.0 })
    {
        const auto t = traceWidth (waveform, true, 1.0);
        EXPECT_EQ (t.afterSilence, 1.0) << waveform;
        EXPECT_EQ (t.lowest, 1.0) << waveform;
        EXPECT_EQ (t.highest, 1.0) << waveform;
    }

    // INV ENV: gaps open the sweep, a hit narrows it onto the park point, at any level.
    const auto loud = traceWidth (0.5, true, 1.0);
    const auto quiet = traceWidth (0.5, true, 0.001);
    EXPECT_EQ (loud.afterSilence, 1.0);
    EXPECT_LT (loud.lowest, 0.5);
    // A burst 60 dB quieter narrows the sweep just as far, so the envelope's effect does not scale
    // with level.
    EXPECT_NEAR (quiet.lowest, loud.lowest, 1e-3);

    // Without it, silence closes the sweep and hits open it.
    const auto plain = traceWidth (0.5, false, 1.0);
    EXPECT_LT (plain.afterSilence, 0.05);
    EXPECT_GT (plain.highest, 0.5);
}

TEST (DelayUnit, InfiniteRepeatCapturesAtTheClockPulseAndSaws)
{
    auto unit = preparedUnit();
    // 71000 codes exceed the 57600 samples of a 1.2 s loop at 48 kHz, so the whole range holds
    // written codes.
    writeRamp (unit, 0, 71000); // over 1.2 s written; the clock phase well past a pulse
    kd::ChainEngineParams rec;
    rec.repeat = true;
    unit.setParams (rec);

    long i = 71000;
    while (! unit.loopCaptured())
    {
        unit.advance (0.0);
        unit.pass (static_cast<double> (i++));
        ASSERT_LT (i, 71000 + 4600) << "no capture within one clock period";
    }
    const auto frozen = unit.writtenCount();
    // The capture must wait more than 100 steps after repeat is set, so it lands on the clock
    // pulse rather than at once.
    EXPECT_GT (i, 71000 + 100) << "captured before the clock pulse";

    // The replay runs at real time over a loop of the whole range (1.2 s at the parked sweep).
    unit.advance (0.0);
    double last = unit.pass (static_cast<double> (i++)).code;
    int wraps = 0;
    // The loop runs three loop lengths. Each step advances the code by 1, and each wrap jumps back
    // by 57600 - 1, so exactly three wraps appear.
    for (int k = 0; k < 3 * 57600; ++k)
    {
        unit.advance (0.0);
        const auto back = unit.pass (static_cast<double> (i++));
        EXPECT_EQ (back.integrity, 1.0);
        const double step = back.code - last;
        if (step < 0.0)
        {
            ++wraps;
            EXPECT_NEAR (step, 1.0 - 57600.0, 1e-6);
        }
        else
        {
            ASSERT_NEAR (step, 1.0, 1e-6) << k;
        }
        last = back.code;
    }
    EXPECT_EQ (wraps, 3);
    // The replay writes nothing, so the count stays where the capture froze it.
    EXPECT_EQ (unit.writtenCount(), frozen);

    rec.repeat = false;
    unit.setParams (rec);
    // After repeat is cleared, one further step is enough to release the loop.
    writeRamp (unit, i, 1);
    EXPECT_FALSE (unit.loopCaptured());
}
