#pragma once

#include "HeadGeometry.h"
#include "RecordEq.h"
#include "TapeEQ.h"

#include <array>
#include <memory>
#include <optional>

namespace kd::tape
{
// The key of an engine's last alignment: EQ curve, tape speed and stock. Cleared whenever the
// rate or the oversampling factor changes, so the next parameters realign at the new rate.
struct AlignKey
{
    int curve = -1;
    double ips = 0.0;
    int stock = -1;

    bool matches (int eqCurve, double tapeIps, int tapeStock) const;
    void clear() { curve = -1; }
};

// Reproduce-EQ alignments (2 curves x 3 speeds x 4 stocks) and record equalisation sets
// (2 curves x 3 speeds) for the default head at one rate and oversampling factor, so that
// parameter changes copy a few dozen doubles instead of fitting. Read-only once built; one
// build per (rate, factor) serves every engine in the process.
class AlignCache
{
public:
    static constexpr int kCurves = 2;
    static constexpr int kSpeeds = 3;
    static constexpr int kStocks = 4;
    static constexpr double kSpeedIps[kSpeeds] = { 7.5, 15.0, 30.0 };

    struct Slot
    {
        int curve; // 0 NAB, 1 CCIR
        int speed;
        int stock;
    };

    double rate;
    int oversampling;
    std::array<TapeEQ, kCurves * kSpeeds * kStocks> alignments;
    std::array<RecordEqSet, kCurves * kSpeeds> recordSets;

    // Fits everything for the rate and factor.
    AlignCache (double sampleRate, int factor);

    // The process-wide cache for a rate and factor, built on first request. Thread-safe; call
    // it from prepare, never from the audio thread.
    static std::shared_ptr<const AlignCache> shared (double sampleRate, int factor);

    // Where parameters find their entries: only at exactly one of the three speeds, for stocks
    // 0..3 and the default gap, spacing and thickness.
    static std::optional<Slot> slotFor (int eqCurve, double ips, int stock, const HeadGeometry& geometry);

    const TapeEQ& alignment (Slot s) const;
    const RecordEqSet& recordSet (Slot s) const;

    // The default head with the stock's coating thickness, as engines hand it to their chains.
    static HeadGeometry stockGeometry (const HeadGeometry& geometry, int stock);
};
} // namespace kd::tape
