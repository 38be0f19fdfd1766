#include "common/Log.h"
#include "editor/bridge/MeterPushes.h"
#include "editor/window/EditorSettings.h"
#include "EditorRig.h"
#include "shell/StandaloneShell.h"

using namespace editorrig;

namespace
{
void setReal (ChainProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

juce::StringArray namesOf (const juce::var& object)
{
    juce::StringArray names;
    for (const auto& property : object.getDynamicObject()->getProperties())
        names.add (property.name.toString());
    return names;
}

int count (const Rig& rig, const char* name)
{
    int n = 0;
    for (const auto& s : rig.sent)
        n += s.name == name ? 1 : 0;
    return n;
}
} // namespace

TEST (Tick, RaisedLogSlotsBecomeLines)
{
    Rig rig;
    kd::Log::get().dropout = true;
    rig.editor->tick();
    EXPECT_TRUE (kd::Log::file().loadFileAsString().contains ("EVENT  DROPOUT"));
    EXPECT_FALSE (kd::Log::get().dropout.load());
}

TEST (Tick, TheZeroTipComesOnceWhenVariSpeedLeavesAHundred)
{
    struct Case
    {
        float to;
        bool autozero;
        bool tip;
    };
    const Case cases[] = { { 99.4f, true, true }, { 99.4f, false, false }, { 99.6f, true, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.to) + (c.autozero ? " autozero on" : " autozero off"));
        Rig rig;
        setReal (*rig.processor, "autozero", c.autozero ? 1.0f : 0.0f);
        rig.page ("kdReady");
        rig.editor->tick(); // vari-speed at 100
        setReal (*rig.processor, "vspd", c.to);
        rig.editor->tick();
        setReal (*rig.processor, "vspd", 100.0f);
        rig.editor->tick();
        setReal (*rig.processor, "vspd", c.to);
        rig.editor->tick();

        EXPECT_EQ (count (rig, "kdTip"), c.tip ? 1 : 0);
        if (c.tip)
        {
            const auto at = rig.names().indexOf ("kdTip");
            EXPECT_EQ (rig.sent[(size_t) at].payload["which"].toString(), "zero");
            EXPECT_EQ (rig.sent[(size_t) at + 1].name, "kdPrefs");
        }
        EXPECT_EQ (kd::EditorSettings::readBool ("kdSeenZeroTip", false), c.tip);
    }
}

TEST (Tick, NoTipBeforeThePageIsReady)
{
    Rig rig;
    rig.editor->tick();
    setReal (*rig.processor, "vspd", 90.0f);
    rig.editor->tick();
    EXPECT_EQ (count (rig, "kdTip"), 0);
    EXPECT_FALSE (kd::EditorSettings::readBool ("kdSeenZeroTip", false));
}

TEST (Tick, AutomaticZeroChaseSendsTheRigAndTheChaseTipOnce)
{
    for (const bool seen : { false, true })
    {
        SCOPED_TRACE (seen ? "tip seen" : "tip not seen");
        Rig rig (Deliverable::plugin, false);
        ASSERT_TRUE (kd::EditorSettings::write ("kdSeenChaseTip", seen));
        rig.open();
        rig.page ("kdReady");
        rig.editor->tick();
        rig.sent.clear();

        rig.processor->readouts.autoChaseCount += 1;
        rig.editor->tick();
        rig.editor->tick();
        EXPECT_EQ (count (rig, "kdInit"), 1);
        EXPECT_EQ (count (rig, "kdTip"), seen ? 0 : 1);
        EXPECT_TRUE (kd::EditorSettings::readBool ("kdSeenChaseTip", false));
    }
}

// The plug-in has no transport or bounce: nothing past the readouts.
TEST (Tick, MetersCarryTheReadoutsInOrder)
{
    {
        Rig rig;
        auto& p = *rig.processor;
        p.readouts.meterIps = 7.5;
        p.readouts.meterDelay = 0.1;
        p.readouts.meterErr = -3.25;
        p.readouts.meterLock = true;
        p.readouts.nullParkMs = 101.3;
        p.readouts.meterLiveMs = -2.5;
        p.readouts.meterThumb = 0.25;
        p.readouts.meterThumbHard = 0.75;
        p.requests.learnArmed = true;
        rig.editor->tick();

        ASSERT_EQ (rig.names(), juce::StringArray ({ "kdMeters" }));
        const auto& m = rig.sent[0].payload;
        EXPECT_EQ (namesOf (m), juce::StringArray ({ "ips", "delay", "err", "lock", "nullMs", "liveMs", "thumb", "thumbHard", "armed" }));
        // The JSON text carries single precision.
        auto number = [&m] (const char* key) { return static_cast<float> (static_cast<double> (m[key])); };
        EXPECT_FLOAT_EQ (number ("ips"), 7.5f);
        EXPECT_FLOAT_EQ (number ("delay"), 0.1f);
        EXPECT_FLOAT_EQ (number ("err"), -3.25f);
        EXPECT_TRUE (static_cast<bool> (m["lock"]));
        EXPECT_FLOAT_EQ (number ("nullMs"), 101.3f);
        EXPECT_FLOAT_EQ (number ("liveMs"), -2.5f);
        EXPECT_FLOAT_EQ (number ("thumb"), 0.25f);
        EXPECT_FLOAT_EQ (number ("thumbHard"), 0.75f);
        EXPECT_TRUE (static_cast<bool> (m["armed"]));
    }
}

// A page at rest is not woken: a push equal to the last one sent stays back, a changed one goes,
// and a newly loaded page hears the readouts again.
TEST (Tick, UnchangedMetersAreNotPushedAgain)
{
    Rig rig;
    rig.page ("kdReady");
    rig.sent.clear();
    for (int i = 0; i < 5; ++i)
        rig.editor->tick();
    EXPECT_EQ (count (rig, "kdMeters"), 1);

    rig.processor->readouts.meterErr = 1.5;
    rig.editor->tick();
    rig.editor->tick();
    EXPECT_EQ (count (rig, "kdMeters"), 2);
    EXPECT_FLOAT_EQ ((float) (double) rig.last ("kdMeters")["err"], 1.5f);

    rig.page ("kdReady");
    rig.sent.clear();
    rig.editor->tick();
    EXPECT_EQ (count (rig, "kdMeters"), 1);
}

// The app's rack behind the front door (no session yet) hears no readouts; out of it, it does.
TEST (Tick, NoMetersForTheRackBehindTheFrontDoor)
{
    for (const juce::String session : { "", "Take 1" })
    {
        SCOPED_TRACE (session.isEmpty() ? "front door" : "named session");
        Rig rig (Deliverable::app);
        StandaloneShell::of (*rig.processor)->sessionName = session;
        rig.page ("kdReady");
        rig.sent.clear();
        rig.processor->readouts.meterErr = 2.5;
        rig.editor->tick();
        EXPECT_EQ (count (rig, "kdMeters"), session.isEmpty() ? 0 : 1);
    }
}

// A window the host has hidden, or one minimised: the page hears nothing, whatever changes. Back
// on the screen it hears at once what the editor said meanwhile and the readouts whole, even
// when they equal what it heard last.
TEST (Tick, AnEditorOffTheScreenSendsNothingUntilItIsBack)
{
    Rig rig;
    ASSERT_TRUE (kd::EditorSettings::write ("kdSeenChaseTip", true));
    rig.page ("kdReady");
    rig.editor->tick();
    rig.sent.clear();

    rig.transport->onScreen = false;
    rig.processor->readouts.meterErr = 1.5;
    rig.processor->readouts.autoChaseCount += 1; // the editor moves the rig itself
    rig.editor->tick();
    rig.processor->readouts.meterErr = 0.0; // what the page heard last
    rig.editor->tick();
    EXPECT_EQ (rig.names().joinIntoString (" "), "");

    rig.transport->onScreen = true;
    rig.editor->tick();
    EXPECT_EQ (count (rig, "kdInit"), 1);
    ASSERT_EQ (count (rig, "kdMeters"), 1);
    EXPECT_EQ ((double) rig.last ("kdMeters")["err"], 0.0);
    EXPECT_LT (rig.names().indexOf ("kdInit"), rig.names().indexOf ("kdMeters"));
}

// The page ends a bounce that stopped reporting after sixteen pushes without its progress: those
// sixteen go out although they are equal.
TEST (Tick, SixteenEqualPushesFollowABouncesProgress)
{
    kd::MeterPushes pushes;
    auto meters = [] (bool bouncing)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("err", 0.0);
        if (bouncing)
            o->setProperty ("exp", 0.5);
        return juce::var (o);
    };
    EXPECT_TRUE (pushes.shouldSend (meters (true), false));
    int sent = 0;
    for (int i = 0; i < 40; ++i)
        sent += pushes.shouldSend (meters (false), false) ? 1 : 0;
    EXPECT_EQ (sent, 1 + kd::MeterPushes::printEndPushes);
}
