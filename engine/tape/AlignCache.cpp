/*
 * Precomputes reproduce-EQ alignments for every curve, speed and stock, and record-EQ sets for
 * every curve and speed, at one rate and oversampling factor. Both are stored in flat arrays
 * indexed curve first. shared hands out one instance per exact rate and factor from a process-wide
 * list guarded by a mutex. slotFor maps parameters to a slot only for the standard head and a
 * table speed, and alignment and recordSet read the arrays. Construction builds a print kernel and
 * runs every fit.
 */
#include "AlignCache.h"

#include "ExactlyEqual.h"
#include "Magnetics.h"
#include "PrintKernel.h"
#include "ReproChain.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace kd::tape
{
namespace
{
// Index 1 selects CCIR; every other index selects NAB.
TapeEQ::Curve curveOf (int index) { return index == 1 ? TapeEQ::Curve::ccir : TapeEQ::Curve::nab; }

std::size_t alignIndex (AlignCache::Slot s)
{
    // Example: curve 1, speed 2, stock 3 gives (1 * 3 + 2) * 4 + 3 = 23, the last of the 24
    // entries.
    return static_cast<std::size_t> ((s.curve * AlignCache::kSpeeds + s.speed) * AlignCache::kStocks + s.stock);
}

// The stock is ignored here: curve 1, speed 2 gives 5.
std::size_t recordIndex (AlignCache::Slot s) { return static_cast<std::size_t> (s.curve * AlignCache::kSpeeds + s.speed); }
} // namespace

bool AlignKey::matches (int eqCurve, double tapeIps, int tapeStock) const
{
    // A cleared key (curve -1) never matches, and the speed must match exactly.
    return curve >= 0 && eqCurve == curve && exactlyEqual (tapeIps, ips) && tapeStock == stock;
}

HeadGeometry AlignCache::stockGeometry (const HeadGeometry& geometry, int stock)
{
    HeadGeometry scaled = geometry;
    // Only the thickness is scaled; gap and spacing stay as given.
    scaled.thickness *= stockMagnetics (stock).thicknessFactor;
    return scaled;
}

AlignCache::AlignCache (double sampleRate, int factor)
    : rate (sampleRate), oversampling (factor)
{
    PrintKernel kernel;
    kernel.build();
    // The reader holds the kernel's address, so the kernel must outlive every align call below.
    const ReaderResponse reader { &kernel, sampleRate };
    const double fitLimit = ReproChain::outputCorner (sampleRate);

    for (int curve = 0; curve < kCurves; ++curve)
        for (int speed = 0; speed < kSpeeds; ++speed)
        {
            const double ips = kSpeedIps[speed];
            // One record set per curve and speed; the slot's stock field plays no part.
            recordSets[recordIndex ({ curve, speed, 0 })].design (curve, ips, sampleRate, factor);
            for (int stock = 0; stock < kStocks; ++stock)
            {
                auto& eq = alignments[alignIndex ({ curve, speed, stock })];
                eq.setRate (sampleRate);
                eq.align (curveOf (curve), ips, stockGeometry (HeadGeometry {}, stock), fitLimit, reader);
            }
        }
}

std::shared_ptr<const AlignCache> AlignCache::shared (double sampleRate, int factor)
{
    // Few rates ever meet in one process and an entry is a few kilobytes: built ones stay.
    static std::mutex lock;
    static std::vector<std::shared_ptr<const AlignCache>> built;

    // The lock is held through a build, so a second caller for the same rate waits, then finds the
    // entry.
    const std::scoped_lock hold (lock);
    for (const auto& cache : built)
        if (exactlyEqual (cache->rate, sampleRate) && cache->oversampling == factor)
            return cache;
    built.push_back (std::make_shared<const AlignCache> (sampleRate, factor));
    return built.back();
}

std::optional<AlignCache::Slot> AlignCache::slotFor (int eqCurve, double ips, int stock, const HeadGeometry& geometry)
{
    const HeadGeometry standard;
    // Any stock outside 0..3, or any head that differs bit for bit from the default, gets no slot.
    if (stock < 0 || stock >= kStocks || ! exactlyEqual (geometry.gap, standard.gap)
        || ! exactlyEqual (geometry.spacing, standard.spacing) || ! exactlyEqual (geometry.thickness, standard.thickness))
        return std::nullopt;
    for (int speed = 0; speed < kSpeeds; ++speed)
        if (std::abs (ips - kSpeedIps[speed]) <= 1e-9)
            return Slot { eqCurve == 1 ? 1 : 0, speed, stock };
    return std::nullopt;
}

const TapeEQ& AlignCache::alignment (Slot s) const
{
    return alignments[alignIndex (s)];
}

const RecordEqSet& AlignCache::recordSet (Slot s) const
{
    return recordSets[recordIndex (s)];
}
} // namespace kd::tape
