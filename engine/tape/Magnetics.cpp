#include "Magnetics.h"

#include <algorithm>
#include <cmath>

namespace kd::tape
{
StockMagnetics stockMagnetics (int stock)
{
    switch (stock)
    {
        case 1: return { { 359333.3333333333, 25437.5, 0.0016, 31218.75, 0.17 }, 1.3779527559055118 };
        case 2: return { { 373333.3333333333, 25437.5, 0.0016, 31218.75, 0.17 }, 1.3937007874015748 };
        case 3: return { { 280000.0, 26125.0, 0.0016, 32062.5, 0.17 }, 1.3622047244094488 };
        default: return {};
    }
}

namespace
{
struct Langevin
{
    double l;     // L(x) = coth x - 1/x
    double slope; // L'(x)
};

Langevin langevin (double x)
{
    if (std::abs (x) < 1e-4)
        return { x / 3.0 - x * x * x / 45.0, 1.0 / 3.0 - x * x / 15.0 };
    const double s = std::sinh (x);
    return { 1.0 / std::tanh (x) - 1.0 / x, 1.0 / (x * x) - 1.0 / (s * s) };
}
} // namespace

double jilesAthertonStep (const JilesAtherton& ja, double rate, double period, double m,
                          double hPrev, double hNew)
{
    const double hd = (hNew - hPrev) * rate;
    const double delta = hd >= 0.0 ? 1.0 : -1.0;
    const double step = period * hd;

    const auto slope = [&] (double mm, double h)
    {
        const auto lv = langevin ((ja.alpha * mm + h) / ja.a);
        const double man = ja.ms * lv.l;
        const double dMan = ja.ms / ja.a * lv.slope;
        const double gap = man - mm;
        const double q = (gap > 0.0 && hd >= 0.0) || (gap < 0.0 && delta < 0.0) ? 1.0 : 0.0;
        double d1 = delta * (1.0 - ja.c) * ja.k - ja.alpha * gap;
        if (std::abs (d1) < 1e-12)
            d1 = d1 < 0.0 ? -1e-12 : 1e-12;
        double d2 = 1.0 - ja.c * ja.alpha * dMan;
        if (std::abs (d2) < 1e-12)
            d2 = 1e-12;
        return step * (ja.c * dMan + (1.0 - ja.c) * q * gap / d1) / d2;
    };

    const double k1 = slope (m, hNew);
    const double k2 = slope (m + k1 / 2.0, hNew + step / 2.0);
    const double k3 = slope (m + k2 / 2.0, hNew + step / 2.0);
    const double k4 = slope (m + k3, hNew + step);
    double next = m + (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
    if (! std::isfinite (next))
        next = 0.0;
    return std::clamp (next, -4.0 * ja.ms, 4.0 * ja.ms);
}
} // namespace kd::tape
