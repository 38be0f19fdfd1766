/*
 * Tests the processor's nullpoint command, which moves the "park" and "offset" parameters onto the
 * null last published in readouts. The same command also raises jam, offset-snap or wind requests
 * for the audio thread. Each case writes readouts straight into a fresh processor, presses once
 * and checks the resulting real values, the request flags and the host gestures. A second test
 * shows that two jump presses in a row re-seat park, while two non-jump presses do not. A last
 * test runs real audio blocks, so the null comes from the controls rather than from values written
 * in by hand.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
// Reads the atomic raw value, which is in real units (ms for park), not the host's 0 to 1.
float real (ChainProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

void setReal (ChainProcessor& p, const char* id, float v)
{
    auto* parameter = p.apvts.getParameter (id);
    // Converted through the parameter's own range so the stored real value is v, and the host is
    // notified as for any automation.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (v));
}
} // namespace

// What KELDRA (true) and ZERO CHASE (false) do from a given null, park and offset.
TEST (NullCommands, MovesAndRequests)
{
    struct Case
    {
        const char* what;
        bool jump;
        double nullPark, offsetTarget, backlog;
        float park, offset;
        float parkAfter, offsetAfter;
        bool jam, snap, wind;
        int gestures;
    };
    // Worked row: park 93.75 with a null at 80 moves park by 13.75 ms in one gesture. A null at
    // 0.3 ms lies below park's 0.5 ms floor, so park goes to 100 and the offset takes the target,
    // which makes two gestures. A -900 target stops at the offset range's -500.
    const Case cases[] = {
        { "KELDRA rides onto the null and jams", true, 80.0, 0.0, 0.0, 93.75f, 0.0f, 80.0f, 0.0f, true, false, false, 1 },
        { "ZERO CHASE rides without a jam", false, 80.0, 0.0, 0.0, 93.75f, 0.0f, 80.0f, 0.0f, false, false, false, 1 },
        { "a small move needs no jam", true, 92.5, 0.0, 0.0, 93.75f, 0.0f, 92.5f, 0.0f, false, false, false, 1 },
        { "already on the null", true, 93.75, 0.0, 0.0, 93.75f, 0.0f, 93.75f, 0.0f, false, false, false, 0 },
        { "a null past the range rides to 1200", false, 5000.0, 0.0, 0.0, 93.75f, 0.0f, 1200.0f, 0.0f, false, false, false, 1 },
        { "a null below 0.5 ms re-seats park at 100", false, 0.3, -6.25, 0.0, 93.75f, 0.0f, 100.0f, -6.25f, false, true, false, 2 },
        { "KELDRA re-seats with a jam", true, 0.3, -40.0, 0.0, 93.75f, 0.0f, 100.0f, -40.0f, true, true, false, 2 },
        { "the offset target is clamped", false, 0.0, -900.0, 0.0, 93.75f, 0.0f, 100.0f, -500.0f, false, true, false, 2 },
        { "ZERO CHASE winds off a backlog", false, 80.0, 0.0, -3000.0, 93.75f, 0.0f, 80.0f, 0.0f, false, false, true, 1 },
        { "KELDRA jams a backlog away", true, 93.75, 0.0, -3000.0, 93.75f, 0.0f, 93.75f, 0.0f, true, false, false, 0 },
        { "a backlog under 0.5 ms is none", false, 93.75, 0.0, -0.4, 93.75f, 0.0f, 93.75f, 0.0f, false, false, false, 0 },
    };
    // A fresh processor per case keeps one case's press from counting as the earlier half of a
    // double press in the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChainProcessor processor;
        setReal (processor, "park", c.park);
        setReal (processor, "offset", c.offset);
        processor.readouts.nullParkMs = c.nullPark;
        processor.readouts.offsetTargetMs = c.offsetTarget;
        processor.readouts.backlogMs = c.backlog;
        // Attached after the setup writes, so only gestures made by nullpoint are counted.
        Recorder park (*processor.apvts.getParameter ("park")), offset (*processor.apvts.getParameter ("offset"));

        processor.nullpoint (c.jump);

        EXPECT_NEAR (real (processor, "park"), c.parkAfter, 0.01f);
        EXPECT_NEAR (real (processor, "offset"), c.offsetAfter, 0.01f);
        EXPECT_EQ (processor.requests.jamRequest.load(), c.jam);
        EXPECT_EQ (processor.requests.offsetSnapRequest.load(), c.snap);
        EXPECT_EQ (processor.requests.windRequest.load(), c.wind);
        EXPECT_EQ (park.begins + offset.begins, c.gestures);
        EXPECT_TRUE (park.balanced && offset.balanced && ! park.open && ! offset.open);
    }
}

// A second KELDRA within 3 s re-seats park at 100 ms and lets the offset carry the rest.
TEST (NullCommands, SecondKeldraWithinThreeSecondsReseats)
{
    ChainProcessor processor;
    setReal (processor, "offset", 10.0f);
    processor.readouts.nullParkMs = 83.75;
    processor.readouts.offsetTargetMs = -16.25;

    processor.nullpoint (true);
    EXPECT_NEAR (real (processor, "park"), 83.75f, 0.01f);
    EXPECT_FALSE (processor.requests.offsetSnapRequest.load());

    // The second press sets park to 100 and the offset to -16.25. Their sum, 100 - 16.25 = 83.75,
    // is the same null the first press reached by park alone.
    processor.nullpoint (true);
    EXPECT_NEAR (real (processor, "park"), 100.0f, 0.01f);
    EXPECT_NEAR (real (processor, "offset"), -16.25f, 0.01f);
    EXPECT_TRUE (processor.requests.offsetSnapRequest.load());
    EXPECT_TRUE (processor.requests.jamRequest.load());

    // ZERO CHASE presses never count as a double press.
    ChainProcessor other;
    setReal (other, "offset", 10.0f);
    other.readouts.nullParkMs = 83.75;
    // With jump false, both presses ride park alone and the offset keeps its 10 ms.
    other.nullpoint (false);
    other.nullpoint (false);
    EXPECT_NEAR (real (other, "park"), 83.75f, 0.01f);
    EXPECT_NEAR (real (other, "offset"), 10.0f, 0.01f);
}

// The commands land on the null the audio block published from the controls as they stand.
TEST (NullCommands, LandOnThePublishedNull)
{
    for (bool jump : { false, true })
    {
        ProcessorRig rig;
        rig.set ("offset", 10.0f);
        rig.set ("sweep", 0.5f);
        // One block computes the null from offset 10 and MANUAL at 0.5 and stores it in
        // readouts.nullParkMs.
        rig.run (512);
        const double published = rig.processor.readouts.nullParkMs.load();
        EXPECT_GT (std::abs (published - 93.75), 5.0); // MANUAL and the offset moved the null
        rig.processor.nullpoint (jump);
        EXPECT_NEAR (rig.value ("park"), published, 0.01);
        rig.run (512);
        // After another block no jam request is left pending, for either command.
        EXPECT_FALSE (rig.processor.requests.jamRequest.load());
    }
}
