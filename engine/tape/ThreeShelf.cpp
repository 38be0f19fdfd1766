/*
 * Fits three parallel one-pole treble shelves to a dB target by coordinate descent under a minimax
 * error. ShelfFitter precomputes z^-1 at each fit frequency and the responses of 60 log-spaced
 * candidate corners. For five passes, fitFrom tunes each shelf in turn with the other two held:
 * gain by golden-section search, then corner by a candidate scan, then gain again. fitThreeShelf
 * runs this from three start sets and keeps the fit with the lowest worst-case error.
 */
#include "ThreeShelf.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace kd::tape
{
namespace
{
using Complex = std::complex<double>;
using Response = std::array<Complex, kShelfFitPoints>;

constexpr int kCornerCandidates = 60;
constexpr int kPasses = 5;
constexpr int kGoldenReductions = 40;
constexpr double kGainLimit = 16.0;
constexpr double kGolden = 0.6180339887;

// Everything the search needs at one domain rate; the shelf responses of the 60 corner
// candidates are computed once and reused by every pass and start set.
class ShelfFitter
{
public:
    ShelfFitter (double rate, const ShelfFitCurve& freqs, const ShelfFitCurve& targets)
        : rate_ (rate), top_ (0.45 * rate), targets_ (targets)
    {
        for (std::size_t i = 0; i < kShelfFitPoints; ++i)
            z1_[i] = std::polar (1.0, -2.0 * std::numbers::pi * freqs[i] / rate);
        for (int k = 0; k < kCornerCandidates; ++k)
        {
            const auto ks = static_cast<std::size_t> (k);
            // Corners are spread geometrically from 500 Hz to top_: k = 0 is 500 Hz and k = 59 is
            // 0.45 rate, which is 21.6 kHz at 48 kHz.
            candidateHz_[ks] = 500.0 * std::pow (top_ / 500.0, k / double (kCornerCandidates - 1));
            candidate_[ks] = response (coefficient (candidateHz_[ks]));
        }
    }

    ThreeShelfFit fitFrom (const std::array<double, 3>& corners)
    {
        ThreeShelfFit fit;
        // Starting gains; the first pass uses them for the shelves it has not tuned yet.
        fit.g = { 2.0, 0.5, 0.5 };
        std::array<Response, 3> shelves;
        for (std::size_t m = 0; m < 3; ++m)
        {
            // The start corner is recorded capped at top_, matching the cap inside coefficient, so
            // corner and c agree.
            fit.corner[m] = std::min (top_, corners[m]);
            fit.c[m] = coefficient (corners[m]);
            shelves[m] = response (fit.c[m]);
        }

        for (int pass = 0; pass < kPasses; ++pass)
        {
            for (std::size_t m = 0; m < 3; ++m)
            {
                // Holds the other two shelves fixed, so each search varies only shelf m.
                const Response others = sumWithout (fit.g, shelves, m);
                fit.g[m] = searchGain (others, shelves[m]);

                std::size_t best = 0;
                double bestError = error (others, fit.g[m], candidate_[0]);
                for (std::size_t k = 1; k < candidate_.size(); ++k)
                {
                    const double e = error (others, fit.g[m], candidate_[k]);
                    if (e < bestError)
                    {
                        bestError = e;
                        best = k;
                    }
                }
                // The scan uses the gain just found. The gain is searched again afterwards because
                // the best gain depends on the corner.
                fit.corner[m] = std::min (top_, candidateHz_[best]);
                fit.c[m] = coefficient (candidateHz_[best]);
                shelves[m] = candidate_[best];

                fit.g[m] = searchGain (others, shelves[m]);
            }
        }
        // The error of the whole sum; m = 0 is arbitrary, since others plus shelf 0 covers all
        // three shelves.
        fit.error = error (sumWithout (fit.g, shelves, 0), fit.g[0], shelves[0]);
        return fit;
    }

private:
    double coefficient (double cornerHz) const
    {
        // The same one-pole coefficient that ThreeShelf::process runs, with the corner capped at
        // 0.45 rate.
        return 1.0 - std::exp (-2.0 * std::numbers::pi * std::min (top_, cornerHz) / rate_);
    }

    // 1 - c / (1 - (1 - c) z^-1) at each fit frequency.
    Response response (double c) const
    {
        Response r;
        for (std::size_t i = 0; i < kShelfFitPoints; ++i)
            r[i] = 1.0 - c / (1.0 - (1.0 - c) * z1_[i]);
        return r;
    }

    // 1 plus every shelf but m.
    static Response sumWithout (const std::array<double, 3>& g, const std::array<Response, 3>& shelves,
                                std::size_t m)
    {
        Response sum;
        // Starts at 1 for the direct path x.
        sum.fill (1.0);
        for (std::size_t j = 0; j < 3; ++j)
            if (j != m)
                for (std::size_t i = 0; i < kShelfFitPoints; ++i)
                    sum[i] += g[j] * shelves[j][i];
        return sum;
    }

    double error (const Response& others, double g, const Response& shelf) const
    {
        double worst = 0.0;
        for (std::size_t i = 0; i < kShelfFitPoints; ++i)
        {
            // norm gives |H|^2, so 10 log10 yields the magnitude in dB; the error is the largest
            // absolute deviation over all points.
            const double db = 10.0 * std::log10 (std::norm (others[i] + g * shelf[i]));
            worst = std::max (worst, std::abs (db - targets_[i]));
        }
        return worst;
    }

    // Golden-section search of one gain on [0, 16]; ties move the lower end up.
    double searchGain (const Response& others, const Response& shelf) const
    {
        double lo = 0.0, hi = kGainLimit;
        // The interior points sit at 0.382 and 0.618 of the interval; each reduction keeps one of
        // them and evaluates only one new point.
        double x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
        double e1 = error (others, x1, shelf), e2 = error (others, x2, shelf);
        // Forty reductions shrink the interval of 16 by 0.618^40, to about 7e-8.
        for (int n = 0; n < kGoldenReductions; ++n)
        {
            // Strict less-than sends ties to the else branch, which raises lo.
            if (e1 < e2)
            {
                hi = x2;
                x2 = x1;
                e2 = e1;
                x1 = hi - kGolden * (hi - lo);
                e1 = error (others, x1, shelf);
            }
            else
            {
                lo = x1;
                x1 = x2;
                e1 = e2;
                x2 = lo + kGolden * (hi - lo);
                e2 = error (others, x2, shelf);
            }
        }
        return 0.5 * (lo + hi);
    }

    double rate_;
    double top_;
    // A reference: the targets passed to the constructor must outlive the fitter, as they do
    // inside fitThreeShelf.
    const ShelfFitCurve& targets_;
    std::array<Complex, kShelfFitPoints> z1_;
    std::array<double, kCornerCandidates> candidateHz_;
    std::array<Response, kCornerCandidates> candidate_;
};
} // namespace

ThreeShelfFit fitThreeShelf (double rate, const ShelfFitCurve& freqs, const ShelfFitCurve& targets,
                             double start)
{
    ShelfFitter fitter (rate, freqs, targets);
    // The second start set follows the rate rather than start; at 48 kHz it is 19.2, 9.6 and 3.84
    // kHz.
    const std::array<std::array<double, 3>, 3> starts { {
        { start, 0.4 * start, 0.15 * start },
        { 0.4 * rate, 0.2 * rate, 0.08 * rate },
        { 0.6 * start, 0.24 * start, 0.09 * start },
    } };

    ThreeShelfFit best;
    // A large sentinel, so the first start set with a finite error replaces it.
    best.error = 1e9;
    for (const auto& corners : starts)
    {
        const ThreeShelfFit fit = fitter.fitFrom (corners);
        if (fit.error < best.error)
            best = fit;
    }
    return best;
}
} // namespace kd::tape
