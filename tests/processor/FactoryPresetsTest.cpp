/*
 * Tests the factory preset table and the mapping from the parameter tree to the engine's Params
 * record. Presets are found by name in kd::kFactory and written into a fresh ChainProcessor's
 * apvts with kd::applyFactoryPreset. fillParams then reads the tree into a Params struct, which
 * the tests check field by field. Single-parameter cases set a real value through convertTo0to1
 * and setValueNotifyingHost, so every check passes through the normalised host range as a host's
 * change would.
 */
#include "processor/ChainProcessor.h"
#include "processor/FactoryPresets.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
float rawValue (ChainProcessor& processor, const char* id)
{
    // The raw value is in the parameter's own units, not the 0..1 host range, so it compares
    // directly with the preset table's numbers.
    return processor.apvts.getRawParameterValue (id)->load();
}

// Real values pass through the normalised host range, so skewed ranges come back within a few ulps.
void expectReal (float actual, float expected, const char* what)
{
    // The tolerance scales with magnitude: for -193.75 it is about 3.9e-4, while anything within 1
    // of zero keeps the floor of 2e-6.
    EXPECT_NEAR (actual, expected, 2e-6f * std::max (1.0f, std::abs (expected))) << what;
}

const kd::FactoryPreset& preset (const char* name)
{
    // Linear search that returns the first preset with that name; an unknown name throws, so a
    // misspelt name fails the test instead of reading a wrong entry.
    for (const auto& p : kd::kFactory)
        if (juce::String (p.name) == name)
            return p;
    throw std::invalid_argument (name);
}

// A new processor each call keeps one preset's values from carrying into the next preset's record.
kd::ChainEngine::Params filledAfter (const char* presetName)
{
    ChainProcessor processor;
    kd::applyFactoryPreset (processor.apvts, preset (presetName));
    kd::ChainEngine::Params params;
    processor.fillParams (params);
    return params;
}
} // namespace

TEST (FactoryPresets, ConstructionAppliesDefaultOverTheLayoutDefaults)
{
    ChainProcessor processor;
    // Construction alone must leave every id of the first preset at that preset's value, not at
    // the layout's own default.
    for (const auto& [id, value] : kd::kFactory[0].list)
        expectReal (rawValue (processor, id), value, id);

    // These switches and controls must still hold their layout default after construction.
    for (const char* id : { "live", "autochase", "autozero", "ready", "power", "rpt", "sweep", "chase", "thumb",
                            "thumbhard", "tstop" })
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_EQ (p->getValue(), p->getDefaultValue()) << id;
    }
}

TEST (FactoryPresets, NameTheSameIdsAndClassicsDifferOnlyInRate)
{
    // The construction test and the id comparison below both rely on entry 0 being Default.
    ASSERT_EQ (juce::String (kd::kFactory[0].name), "Default");
    // Compared by position, so every preset must list the same ids in the same order as Default.
    for (const auto& p : kd::kFactory)
        for (size_t i = 0; i < p.list.size(); ++i)
            EXPECT_STREQ (p.list[i].id, kd::kFactory[0].list[i].id) << p.name;

    const auto& slow = preset ("Classic - Slow");
    const auto& fast = preset ("Classic - Fast");
    // Index i means the same id in both lists, as the check above enforces, so only lfoRate may
    // differ.
    for (size_t i = 0; i < slow.list.size(); ++i)
    {
        if (juce::String (slow.list[i].id) != "lfoRate")
        {
            EXPECT_EQ (slow.list[i].value, fast.list[i].value) << slow.list[i].id;
        }
    }
}

TEST (FactoryPresets, SkipAnIdTheTreeDoesNotHold)
{
    ChainProcessor processor;
    // A copy, so renaming its first id leaves kFactory untouched for the other tests.
    auto edited = preset ("Classic - Slow");
    edited.list[0].id = "nope";                 // in place of "bias"
    kd::applyFactoryPreset (processor.apvts, edited);
    // Entries after the unknown id still apply: the tree holds the offset as -193.75, which
    // fillParams turns into -0.19375 (divided by 1000).
    expectReal (rawValue (processor, "offset"), -193.75f, "offset");
    expectReal (rawValue (processor, "x2"), 0.0f, "x2");
}

// What each preset means to the engine, on fields that tell the presets apart.
TEST (FillParams, EachPresetGivesItsRecord)
{
    using Check = std::function<void (const kd::ChainEngine::Params&)>;
    // Each check looks only at the fields that distinguish its preset; the wider tolerance on park
    // suits its larger magnitude.
    const std::pair<const char*, Check> presets[] = {
        { "Default", [] (const auto& p) {
              EXPECT_NEAR (p.depth, 0.285, 1e-6);
              EXPECT_NEAR (p.mix, 0.496, 1e-6);
              EXPECT_NEAR (p.feedback, 0.1108281, 1e-6);
              EXPECT_NEAR (p.drive, 0.9999998, 1e-6);
              EXPECT_NEAR (p.park, 93.75002, 1e-4);
              EXPECT_TRUE (p.dlyInv);
              EXPECT_FALSE (p.envInv);
              EXPECT_FALSE (p.dryTape);
              EXPECT_EQ (p.ips, 15.0);
              EXPECT_EQ (p.chaseMul, 5.0);
              EXPECT_EQ (p.windRate, 5.75);
              EXPECT_TRUE (p.servoEngaged);
              EXPECT_FALSE (p.pcmOff);
              EXPECT_EQ (p.oversampling, 8);
          } },
        { "Classic - Slow", [] (const auto& p) {
              EXPECT_TRUE (p.dryTape);
              EXPECT_TRUE (p.codeHeadRepro);
              EXPECT_EQ (p.eqCurve, 1);
              EXPECT_EQ (p.stock, 2);
              EXPECT_NEAR (p.offset, -0.19375, 1e-9);
              EXPECT_NEAR (p.park, 100.0, 1e-4);
              EXPECT_NEAR (p.rate, 0.1, 1e-6);
              EXPECT_NEAR (p.wow, 0.228, 1e-6);
              EXPECT_NEAR (p.flutter, 0.108, 1e-6);
              EXPECT_FALSE (p.dlyInv);
          } },
        { "Classic - Fast", [] (const auto& p) {
              EXPECT_NEAR (p.rate, 0.4220696, 1e-6);
              EXPECT_TRUE (p.codeHeadRepro);
          } },
        { "Vari-Speed", [] (const auto& p) {
              EXPECT_NEAR (p.variSpeed, 85.0, 1e-4);
              EXPECT_NEAR (p.mix, 1.0, 1e-6);
              EXPECT_EQ (p.depth, 0.0);
              EXPECT_TRUE (p.envInv);
          } },
        { "ENV", [] (const auto& p) {
              EXPECT_NEAR (p.waveform, 0.5, 1e-6);
              EXPECT_NEAR (p.depth, 0.48, 1e-6);
              EXPECT_NEAR (p.feedback, 0.24, 1e-6);
              EXPECT_FALSE (p.envInv);
              EXPECT_TRUE (p.dlyInv);
          } },
    };
    for (const auto& [name, check] : presets)
    {
        // Makes a failing field name the preset it came from.
        SCOPED_TRACE (name);
        check (filledAfter (name));
    }
}

// The choice tables and the switch tests, one parameter moved at a time.
TEST (FillParams, MapsChoicesAndSwitches)
{
    using Field = std::function<double (const kd::ChainEngine::Params&)>;
    // The field lambda returns a double, so switch fields compare as 0 or 1. For example, chase
    // choice 0 gives chaseMul 2 and windRate 21.3, choice 2 gives 12 and 2.55, and tcsrc choice 2
    // is the only case shown that disengages the servo.
    const struct
    {
        const char* id;
        float value;
        Field field;
        double expected;
    } cases[] = {
        { "chase", 0.0f, [] (const auto& p) { return p.chaseMul; }, 2.0 },
        { "chase", 0.0f, [] (const auto& p) { return p.windRate; }, 21.3 },
        { "chase", 2.0f, [] (const auto& p) { return p.chaseMul; }, 12.0 },
        { "chase", 2.0f, [] (const auto& p) { return p.windRate; }, 2.55 },
        { "tcsrc", 0.0f, [] (const auto& p) { return p.servoEngaged; }, 1.0 },
        { "tcsrc", 1.0f, [] (const auto& p) { return p.servoEngaged; }, 1.0 },
        { "tcsrc", 2.0f, [] (const auto& p) { return p.servoEngaged; }, 0.0 },
        { "ips", 0.0f, [] (const auto& p) { return p.ips; }, 7.5 },
        { "ips", 2.0f, [] (const auto& p) { return p.ips; }, 30.0 },
        { "clknum", 4.0f, [] (const auto& p) { return p.clkNum; }, 9.0 },
        { "clknum", 2.0f, [] (const auto& p) { return p.clkNum; }, 5.0 },
        { "clkden", 5.0f, [] (const auto& p) { return p.clkDen; }, 64.0 },
        { "clkden", 3.0f, [] (const auto& p) { return p.clkDen; }, 16.0 },
        { "stock", 3.0f, [] (const auto& p) { return p.stock; }, 3.0 },
        { "power", 0.0f, [] (const auto& p) { return p.pcmOff; }, 1.0 },
        { "rpt", 1.0f, [] (const auto& p) { return p.repeat; }, 1.0 },
        { "tstop", 1.0f, [] (const auto& p) { return p.dropSync; }, 1.0 },
        { "live", 1.0f, [] (const auto& p) { return p.live; }, 1.0 },
        { "invert", 1.0f, [] (const auto& p) { return p.invertWet; }, 1.0 },
        { "headTC", 1.0f, [] (const auto& p) { return p.codeHeadRepro; }, 1.0 },
        { "offset", -500.0f, [] (const auto& p) { return p.offset; }, -0.5 },
        { "sweep", -1.0f, [] (const auto& p) { return p.sweep; }, -1.0 },
        { "thumb", 1.0f, [] (const auto& p) { return p.thumbLight; }, 1.0 },
        { "thumbhard", 1.0f, [] (const auto& p) { return p.thumbHeavy; }, 1.0 },
        { "lockWin", 75.0f, [] (const auto& p) { return p.lockWin; }, 75.0 },
    };
    for (const auto& c : cases)
    {
        // A fresh processor per case, so exactly one parameter differs from construction.
        ChainProcessor processor;
        auto* parameter = processor.apvts.getParameter (c.id);
        // The value is a real value or choice index; convertTo0to1 maps it into the host range
        // before the change is sent.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.value));
        kd::ChainEngine::Params params;
        processor.fillParams (params);
        EXPECT_NEAR (c.field (params), c.expected, 1e-9) << c.id << " = " << c.value;
    }
}

// The audio head is per engine: the caller sets it, so the mapping leaves it as it was.
TEST (FillParams, LeavesTheAudioHeadAndFixedFieldsAlone)
{
    ChainProcessor processor;
    kd::applyFactoryPreset (processor.apvts, preset ("Classic - Slow")); // both heads off SYNC
    kd::ChainEngine::Params params;
    // Seeded before the fill, so any write to these fields by fillParams would show as a change.
    params.audioHeadRepro = true;
    params.headGap = 2.0;
    processor.fillParams (params);
    EXPECT_TRUE (params.audioHeadRepro);
    EXPECT_EQ (params.headGap, 2.0);
}

// Every mapped number set at once to a value no other holds, so a field fed from the wrong
// parameter shows, even where two parameters share a default (bias and range, level and outmix).
TEST (FillParams, EachNumberFieldReadsItsOwnParameter)
{
    using Params = kd::ChainEngine::Params;
    // Each entry pairs a parameter with a pointer to the Params field it must feed; only offset is
    // scaled, with 123 becoming 0.123.
    const struct
    {
        const char* id;
        float value;
        double Params::* field;
        double expected;
    } numbers[] = {
        { "sweep", -0.3f, &Params::sweep, -0.3 },        { "park", 250.0f, &Params::park, 250.0 },
        { "regen", 0.61f, &Params::feedback, 0.61 },     { "outmix", 0.21f, &Params::outMix, 0.21 },
        { "level", 0.33f, &Params::inputLevel, 0.33 },   { "lfoDepth", 7.5f, &Params::depth, 7.5 },
        { "lfoRate", 3.3f, &Params::rate, 3.3 },         { "waveform", 0.27f, &Params::waveform, 0.27 },
        { "offset", 123.0f, &Params::offset, 0.123 },    { "lockWin", 17.0f, &Params::lockWin, 17.0 },
        { "servo", 2.5f, &Params::servo, 2.5 },          { "range", 0.81f, &Params::maxBend, 0.81 },
        { "vspd", 72.0f, &Params::variSpeed, 72.0 },     { "bias", 0.37f, &Params::bias, 0.37 },
        { "drive", 2.2f, &Params::drive, 2.2 },          { "wow", 0.11f, &Params::wow, 0.11 },
        { "flutter", 0.13f, &Params::flutter, 0.13 },    { "scrape", 0.17f, &Params::scrape, 0.17 },
        { "noise", 0.19f, &Params::noise, 0.19 },        { "thumb", 0.23f, &Params::thumbLight, 0.23 },
        { "thumbhard", 0.29f, &Params::thumbHeavy, 0.29 }, { "mix", 0.41f, &Params::mix, 0.41 },
    };

    ChainProcessor processor;
    // All values are set on one processor before a single fill, so a field fed from the wrong
    // parameter reads another entry's distinct value.
    for (const auto& n : numbers)
    {
        auto* parameter = processor.apvts.getParameter (n.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (n.value));
    }
    Params params;
    processor.fillParams (params);
    for (const auto& n : numbers)
        EXPECT_NEAR (params.*n.field, n.expected, 2e-6 * std::max (1.0, std::abs (n.expected))) << n.id;
}

// Flipping one switch flips its own field and no other.
TEST (FillParams, EachSwitchMovesOnlyItsOwnField)
{
    using Params = kd::ChainEngine::Params;
    // Note that power feeds pcmOff and headTC feeds codeHeadRepro.
    const std::pair<const char*, bool Params::*> switches[] = {
        { "x2", &Params::x2 },          { "memory", &Params::memory },   { "hicut", &Params::hiCut },
        { "fbinv", &Params::fbInv },    { "dlyinv", &Params::dlyInv },   { "rpt", &Params::repeat },
        { "power", &Params::pcmOff },   { "envinv", &Params::envInv },   { "clkmode", &Params::clkMode },
        { "headTC", &Params::codeHeadRepro }, { "tstop", &Params::dropSync }, { "drytape", &Params::dryTape },
        { "live", &Params::live },      { "invert", &Params::invertWet },
    };

    ChainProcessor processor;
    for (const auto& [id, field] : switches)
    {
        SCOPED_TRACE (id);
        auto* parameter = processor.apvts.getParameter (id);
        // A switch's normalised value is 0 or 1, so 1 - was below flips it.
        const float was = parameter->getValue();
        Params before, after;
        processor.fillParams (before);
        parameter->setValueNotifyingHost (1.0f - was);
        processor.fillParams (after);
        // Restored, so each switch is flipped from the construction state and not from earlier
        // flips.
        parameter->setValueNotifyingHost (was);

        // Only the flipped field may change: it must equal the negation of its earlier value, and
        // every other field must be unchanged.
        for (const auto& [otherId, other] : switches)
            EXPECT_EQ (after.*other, other == field ? ! (before.*other) : before.*other) << otherId;
    }
}
