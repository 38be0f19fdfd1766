#include "ChainProcessor.h"

#include "ValueTexts.h"

#include <optional>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using kd::valuetext::Rule;

juce::ParameterID idOf (const char* id) { return { id, 1 }; }

void addSwitch (Layout& layout, const char* id, const char* name, bool on)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (idOf (id), name, on));
}

void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& texts, int index)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (idOf (id), name, texts, index));
}

// Without a rule the framework shows the value with seven decimals and reads typed text as a number.
void addFloat (Layout& layout, const char* id, const char* name, float min, float max, float interval,
               float skew, float defaultValue, std::optional<Rule> rule)
{
    juce::AudioParameterFloatAttributes attributes;
    if (rule)
        attributes = attributes.withStringFromValueFunction ([r = *rule] (float v, int) { return kd::valuetext::format (r, v); })
                               .withValueFromStringFunction ([r = *rule] (const juce::String& t) { return kd::valuetext::parse (r, t); });
    layout.add (std::make_unique<juce::AudioParameterFloat> (idOf (id), name,
                                                             juce::NormalisableRange<float> (min, max, interval, skew, false),
                                                             defaultValue, attributes));
}
} // namespace

// Creation order is the host's parameter index: never reorder.
juce::AudioProcessorValueTreeState::ParameterLayout ChainProcessor::createLayout()
{
    Layout l;
    addSwitch (l, "drytape", "Dry Source", false);
    addSwitch (l, "live", "Live Mode", false);
    addSwitch (l, "autochase", "Auto ZERO CHASE", true);
    addSwitch (l, "autozero", "Auto-Zero Flange on VARI-SPEED", true);
    addFloat (l, "servo", "Servo", 0.05f, 6.0f, 0.0f, 0.4f, 1.2f, Rule::seconds);
    addFloat (l, "range", "Max Bend", 0.05f, 1.0f, 0.0f, 0.6f, 0.55f, Rule::bendPercent);
    addFloat (l, "wow", "Wow", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Rule::percent);
    addFloat (l, "flutter", "Flutter", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Rule::percent);
    addFloat (l, "scrape", "Scrape", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Rule::percent);
    addChoice (l, "stock", "Tape Stock", { "456", "900", "GP9", "250" }, 0);
    addChoice (l, "eqCurve", "EQ", { "NAB", "CCIR" }, 0);
    addFloat (l, "bias", "Bias", 0.0f, 1.0f, 0.0f, 1.0f, 0.55f, Rule::percent);
    addFloat (l, "drive", "Drive", 0.2f, 3.0f, 0.0f, 0.5f, 1.0f, Rule::decibels);
    addFloat (l, "noise", "Noise", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Rule::percent);
    addFloat (l, "mix", "Mix", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, Rule::percent);
    addSwitch (l, "ready", "Ready", true);
    addSwitch (l, "headL", "CH1 Head", true);
    addSwitch (l, "headR", "CH2 Head", true);
    addSwitch (l, "headTC", "CH24 Head", false);
    addChoice (l, "ips", "Tape Speed", { "7.5 ips", "15 ips", "30 ips" }, 1);
    addSwitch (l, "x2", "Delay X2", false);
    addSwitch (l, "memory", "Memory Option", false);
    addFloat (l, "level", "Input Level", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, Rule::percent);
    addFloat (l, "regen", "Feedback", 0.0f, 0.9f, 0.0f, 1.0f, 0.0f, Rule::feedbackPercent);
    addSwitch (l, "hicut", "Hi Cut", false);
    addSwitch (l, "fbinv", "FB Inv", false);
    addSwitch (l, "dlyinv", "Dly Inv", false);
    addFloat (l, "outmix", "Output Mix", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, Rule::percent);
    addSwitch (l, "rpt", "Rpt", false);
    addChoice (l, "clknum", "Clock Numerator", { "1", "3", "5", "7", "9" }, 0);
    addChoice (l, "clkden", "Clock Denominator", { "1", "2", "4", "16", "32", "64" }, 0);
    addSwitch (l, "clkmode", "Set Mode", false);
    addFloat (l, "park", "Delay", 0.5f, 1200.0f, 0.0f, 0.25f, 93.75f, Rule::delayMs);
    addFloat (l, "sweep", "Manual", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, std::nullopt);
    addFloat (l, "lfoDepth", "Depth", 0.0f, 10.0f, 0.0f, 1.0f, 0.0f, std::nullopt);
    addFloat (l, "waveform", "Waveform", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, Rule::waveform);
    addFloat (l, "lfoRate", "Rate", 0.1f, 10.0f, 0.0f, 0.4f, 0.5f, Rule::hertz);
    addSwitch (l, "power", "Power", true);
    addChoice (l, "chase", "Chase Speed", { "FAST", "NORM", "SLOW" }, 1);
    addFloat (l, "offset", "Offset", -500.0f, 500.0f, 0.0f, 1.0f, 0.0f, Rule::offsetMs);
    addFloat (l, "lockWin", "Lock Win", 1.0f, 75.0f, 1.0f, 1.0f, 40.0f, Rule::subframes);
    addSwitch (l, "tstop", "Drop Sync", false);
    addFloat (l, "thumb", "Thumb (Leader)", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, std::nullopt);
    addSwitch (l, "envinv", "Inv Env", true);
    addSwitch (l, "invert", "Inv Wet", false);
    addChoice (l, "tcsrc", "TC Source", { "DAW", "GEN", "TAPE" }, 0);
    addFloat (l, "parka", "Delay Register A", 0.5f, 1200.0f, 0.0f, 0.25f, 93.75f, Rule::delayMs);
    addFloat (l, "parkb", "Delay Register B", 0.5f, 1200.0f, 0.0f, 0.25f, 93.75f, Rule::delayMs);
    addFloat (l, "vspd", "Vari-Speed", 0.0f, 100.0f, 0.0f, 1.0f, 100.0f, Rule::variSpeedPercent);
    addFloat (l, "thumbhard", "Thumb (Follower)", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, std::nullopt);
    return l;
}
