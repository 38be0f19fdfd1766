/*
 * Describes every host parameter as one constexpr row, so the layout, the audio thread's cache and
 * the factory presets cannot disagree about ids, ranges or defaults. The toggle, choice and real
 * builders fill in the range fields that each kind implies, so a row only states what differs.
 * Choice rows take their texts from the arrays below, and fillParams turns the same choice indices
 * into numbers through its own tables, so both sides must keep one order. The ids are also the
 * keys under which preset bases and normalised value maps are stored and looked up.
 */
#pragma once

#include "RawParams.h"
#include "ValueTexts.h"

#include <array>
#include <optional>
#include <span>

// The one description of the 50 host parameters. The layout, the audio thread's cached values
// and the factory presets are built from it; everything else names a parameter through its
// constant in kd::paramid. Plain data, so that it can also be written out for the page.
namespace kd
{
namespace paramid
{
    // Each string is the framework parameter id and, through paramID, the key of stored preset
    // values, so a renamed id no longer matches values stored under the old one.
    inline constexpr char drytape[] = "drytape", live[] = "live", autochase[] = "autochase", autozero[] = "autozero",
                          servo[] = "servo", range[] = "range", wow[] = "wow", flutter[] = "flutter", scrape[] = "scrape",
                          stock[] = "stock", eqCurve[] = "eqCurve", bias[] = "bias", drive[] = "drive", noise[] = "noise",
                          mix[] = "mix", ready[] = "ready", headL[] = "headL", headR[] = "headR", headTC[] = "headTC",
                          ips[] = "ips", x2[] = "x2", memory[] = "memory", level[] = "level", regen[] = "regen",
                          hicut[] = "hicut", fbinv[] = "fbinv", dlyinv[] = "dlyinv", outmix[] = "outmix", rpt[] = "rpt",
                          clknum[] = "clknum", clkden[] = "clkden", clkmode[] = "clkmode", park[] = "park",
                          sweep[] = "sweep", lfoDepth[] = "lfoDepth", waveform[] = "waveform", lfoRate[] = "lfoRate",
                          power[] = "power", chase[] = "chase", offset[] = "offset", lockWin[] = "lockWin",
                          tstop[] = "tstop", thumb[] = "thumb", envinv[] = "envinv", invert[] = "invert",
                          tcsrc[] = "tcsrc", parka[] = "parka", parkb[] = "parkb", vspd[] = "vspd",
                          thumbhard[] = "thumbhard";
} // namespace paramid

// Selects which framework parameter class parameterFor builds for a row.
enum class ParameterKind
{
    toggle, // a switch: real value 0 or 1, shown "On"/"Off"
    choice, // real value the choice index, shown as the choice's text
    real    // a float over its range
};

// The factory presets, and each one's value of a parameter in real units, one column per preset
// in this order.
inline constexpr const char* kFactoryNames[] = { "Default", "Classic - Slow", "Classic - Fast", "Vari-Speed", "ENV" };
using FactoryColumn = std::array<float, std::size (kFactoryNames)>;

// One host parameter's whole description; every row of the table is built through a paramtable
// builder so the range fields agree with the kind.
struct ParameterRow
{
    // Host parameter id; the text of the matching paramid constant.
    const char* id;
    const char* name;
    ParameterKind kind;
    float defaultValue; // real units
    // Passed as NormalisableRange start, end, interval and skew; interval 0 means continuous, and
    // a skew below 1, such as park's 0.25, gives the low end more of the control's travel.
    float min, max, interval, skew; // the normalisable range
    // Only choice rows fill this, and its size sets max.
    std::span<const char* const> choices;
    std::optional<valuetext::Rule> text; // a real without one shows seven decimals
    // Pointer to a RawParams member; nullptr only for parka and parkb.
    RawParams::Value RawParams::* raw;   // the audio thread's cached value; none for the registers
    // Absent on live, autochase, autozero, ready, rpt, sweep, power, chase, tstop, thumb and
    // thumbhard.
    std::optional<FactoryColumn> factory; // none: no factory preset sets it
};

namespace paramtable
{
    using valuetext::Rule;
    using F = FactoryColumn;

    // A switch over 0..1 in steps of 1, with a default of 1 when on.
    constexpr ParameterRow toggle (const char* id, const char* name, bool on, RawParams::Value RawParams::* raw,
                                   std::optional<F> factory = std::nullopt)
    {
        // The braces follow ParameterRow's member order, so a new member must be added here too.
        return { id, name, ParameterKind::toggle, on ? 1.0f : 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, {}, std::nullopt, raw, factory };
    }

    // A choice over texts; the given index becomes the float default.
    constexpr ParameterRow choice (const char* id, const char* name, std::span<const char* const> texts, int index,
                                   RawParams::Value RawParams::* raw, std::optional<F> factory = std::nullopt)
    {
        // Max is the last index: four stocks give 0..3, three speeds 0..2.
        return { id, name, ParameterKind::choice, (float) index, 0.0f, (float) texts.size() - 1.0f, 1.0f, 1.0f,
                 texts, std::nullopt, raw, factory };
    }

    // Arguments run min, max, interval, skew, then default, unlike the struct, which puts the
    // default before the range.
    constexpr ParameterRow real (const char* id, const char* name, float min, float max, float interval, float skew,
                                 float defaultValue, std::optional<Rule> text, RawParams::Value RawParams::* raw,
                                 std::optional<F> factory = std::nullopt)
    {
        return { id, name, ParameterKind::real, defaultValue, min, max, interval, skew, {}, text, raw, factory };
    }

    // The choice index is passed to the engine as stock, as an int.
    inline constexpr const char* kStocks[] = { "456", "900", "GP9", "250" };
    inline constexpr const char* kEqCurves[] = { "NAB", "CCIR" };
    // fillParams uses this index to pick an entry of the engine's ips table, so the order must
    // match that table.
    inline constexpr const char* kSpeeds[] = { "7.5 ips", "15 ips", "30 ips" };
    // Must stay in step with kClkNum in fillParams, which turns the index into the numerator:
    // index 2 gives 5.
    inline constexpr const char* kClockNumerators[] = { "1", "3", "5", "7", "9" };
    // Must stay in step with kClkDen in fillParams: index 3 gives 16.
    inline constexpr const char* kClockDenominators[] = { "1", "2", "4", "16", "32", "64" };
    // Same order as kChaseMul (2, 5, 12) and the engine's wind rates, both indexed by this choice.
    inline constexpr const char* kChaseSpeeds[] = { "FAST", "NORM", "SLOW" };
    // Index 0 (DAW) is the only source for which followPlayHead follows host time; index 2 (TAPE)
    // turns servoEngaged off.
    inline constexpr const char* kSources[] = { "DAW", "GEN", "TAPE" };

    using R = RawParams;
    using namespace paramid;

    // Row order is the host's parameter index: never reorder. Factory columns hold the float32
    // each preset stores: 93.75002, 0.9999998 and 0.9999999 are meant, not 93.75 and 1.
    inline constexpr std::array<ParameterRow, 50> kRows = {
        toggle (drytape, "Dry Source", false, &R::drytape,                                   F { 0, 1, 1, 0, 0 }),
        toggle (live, "Live Mode", false, &R::live),
        toggle (autochase, "Auto ZERO CHASE", true, &R::autochase),
        toggle (autozero, "Auto-Zero Flange on VARI-SPEED", true, &R::autozero),
        real (servo, "Servo", 0.05f, 6.0f, 0, 0.4f, 1.2f, Rule::seconds, &R::servo,          F { 1.2f, 1.2f, 1.2f, 1.2f, 1.2f }),
        real (range, "Max Bend", 0.05f, 1.0f, 0, 0.6f, 0.55f, Rule::bendPercent, &R::range,  F { 0.55f, 0.55f, 0.55f, 0.55f, 0.55f }),
        real (wow, "Wow", 0, 1, 0, 1, 0, Rule::percent, &R::wow,                             F { 0, 0.228f, 0.228f, 0, 0 }),
        real (flutter, "Flutter", 0, 1, 0, 1, 0, Rule::percent, &R::flutter,                 F { 0, 0.108f, 0.108f, 0, 0 }),
        real (scrape, "Scrape", 0, 1, 0, 1, 0, Rule::percent, &R::scrape,                    F { 0, 0, 0, 0, 0 }),
        choice (stock, "Tape Stock", kStocks, 0, &R::stock,                                  F { 0, 2, 2, 0, 0 }),
        choice (eqCurve, "EQ", kEqCurves, 0, &R::eqCurve,                                    F { 0, 1, 1, 0, 0 }),
        real (bias, "Bias", 0, 1, 0, 1, 0.55f, Rule::percent, &R::bias,                      F { 0.55f, 0.55f, 0.55f, 0.55f, 0.55f }),
        real (drive, "Drive", 0.2f, 3.0f, 0, 0.5f, 1, Rule::decibels, &R::drive,             F { 0.9999998f, 0.9999999f, 0.9999999f, 0.9999999f, 0.9999999f }),
        real (noise, "Noise", 0, 1, 0, 1, 0, Rule::percent, &R::noise,                       F { 0, 0, 0, 0, 0 }),
        real (mix, "Mix", 0, 1, 0, 1, 0.5f, Rule::percent, &R::mix,                          F { 0.496f, 0.464f, 0.464f, 1, 0.496f }),
        toggle (ready, "Ready", true, &R::ready),
        toggle (headL, "CH1 Head", true, &R::headL,                                          F { 1, 0, 0, 1, 1 }),
        toggle (headR, "CH2 Head", true, &R::headR,                                          F { 1, 0, 0, 1, 1 }),
        toggle (headTC, "CH24 Head", false, &R::headTC,                                      F { 0, 1, 1, 0, 0 }),
        choice (ips, "Tape Speed", kSpeeds, 1, &R::ips,                                      F { 1, 1, 1, 1, 1 }),
        toggle (x2, "Delay X2", false, &R::x2,                                               F { 0, 0, 0, 0, 0 }),
        toggle (memory, "Memory Option", false, &R::memory,                                  F { 0, 0, 0, 0, 0 }),
        real (level, "Input Level", 0, 1, 0, 1, 1, Rule::percent, &R::level,                 F { 1, 1, 1, 1, 1 }),
        real (regen, "Feedback", 0, 0.9f, 0, 1, 0, Rule::feedbackPercent, &R::regen,         F { 0.1108281f, 0.144f, 0.144f, 0, 0.24f }),
        toggle (hicut, "Hi Cut", false, &R::hicut,                                           F { 0, 0, 0, 0, 0 }),
        toggle (fbinv, "FB Inv", false, &R::fbinv,                                           F { 0, 0, 0, 0, 0 }),
        toggle (dlyinv, "Dly Inv", false, &R::dlyinv,                                        F { 1, 0, 0, 0, 1 }),
        real (outmix, "Output Mix", 0, 1, 0, 1, 1, Rule::percent, &R::outmix,                F { 1, 1, 1, 1, 1 }),
        toggle (rpt, "Rpt", false, &R::rpt),
        choice (clknum, "Clock Numerator", kClockNumerators, 0, &R::clknum,                  F { 0, 0, 0, 0, 0 }),
        choice (clkden, "Clock Denominator", kClockDenominators, 0, &R::clkden,              F { 0, 0, 0, 0, 0 }),
        toggle (clkmode, "Set Mode", false, &R::clkmode,                                     F { 0, 0, 0, 0, 0 }),
        real (park, "Delay", 0.5f, 1200, 0, 0.25f, 93.75f, Rule::delayMs, &R::park,          F { 93.75002f, 100, 100, 93.75002f, 93.75002f }),
        real (sweep, "Manual", -1, 1, 0, 1, 0, std::nullopt, &R::sweep),
        real (lfoDepth, "Depth", 0, 10, 0, 1, 0, std::nullopt, &R::lfoDepth,                 F { 0.285f, 0.12f, 0.12f, 0, 0.48f }),
        real (waveform, "Waveform", 0, 1, 0, 1, 0, Rule::waveform, &R::waveform,             F { 0, 0, 0, 0, 0.5f }),
        real (lfoRate, "Rate", 0.1f, 10, 0, 0.4f, 0.5f, Rule::hertz, &R::lfoRate,            F { 0.1509492f, 0.1f, 0.4220696f, 0.4999999f, 0.1228063f }),
        toggle (power, "Power", true, &R::power),
        choice (chase, "Chase Speed", kChaseSpeeds, 1, &R::chase),
        real (offset, "Offset", -500, 500, 0, 1, 0, Rule::offsetMs, &R::offset,              F { 0, -193.75f, -193.75f, 0, 0 }),
        real (lockWin, "Lock Win", 1, 75, 1, 1, 40, Rule::subframes, &R::lockWin,            F { 40, 40, 40, 40, 40 }),
        toggle (tstop, "Drop Sync", false, &R::tstop),
        real (thumb, "Thumb (Leader)", 0, 1, 0, 1, 0, std::nullopt, &R::thumb),
        toggle (envinv, "Inv Env", true, &R::envinv,                                         F { 0, 1, 1, 1, 0 }),
        toggle (invert, "Inv Wet", false, &R::invert,                                        F { 0, 0, 0, 0, 0 }),
        choice (tcsrc, "TC Source", kSources, 0, &R::tcsrc,                                  F { 0, 0, 0, 0, 0 }),
        real (parka, "Delay Register A", 0.5f, 1200, 0, 0.25f, 93.75f, Rule::delayMs, nullptr, F { 93.75002f, 93.75002f, 93.75002f, 93.75002f, 93.75002f }),
        real (parkb, "Delay Register B", 0.5f, 1200, 0, 0.25f, 93.75f, Rule::delayMs, nullptr, F { 93.75002f, 93.75002f, 93.75002f, 93.75002f, 93.75002f }),
        real (vspd, "Vari-Speed", 0, 100, 0, 1, 100, Rule::variSpeedPercent, &R::vspd,       F { 100, 100, 100, 85, 100 }),
        real (thumbhard, "Thumb (Follower)", 0, 1, 0, 1, 0, std::nullopt, &R::thumbhard),
    };
} // namespace paramtable

// A reference to the table under the name other code uses; both name the count 50, so adding or
// removing a row needs both changed.
inline constexpr const std::array<ParameterRow, 50>& kParameters = paramtable::kRows;
} // namespace kd
