#include "TrackingBell.h"

#include "ExactlyEqual.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kd::tape
{
double TrackingBell::process (double x, double hz, double q, double db)
{
    if (! exactlyEqual (hz, designedHz) || ! exactlyEqual (db, designedDb) || ! exactlyEqual (q, designedQ))
        design (hz, q, db);

    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void TrackingBell::design (double hz, double q, double db)
{
    if (! exactlyEqual (db, amplitudeDb_))
    {
        amplitudeDb_ = db;
        amplitude_ = std::pow (10.0, db / 40.0);
    }
    const double A = amplitude_;
    const double w0 = 2.0 * std::numbers::pi * std::max (std::min (0.45 * rate, hz), 10.0) / rate;
    const double alpha = std::sin (w0) / (2.0 * std::max (q, 0.05));
    const double a0 = 1.0 + alpha / A;
    b0 = (1.0 + alpha * A) / a0;
    b1 = -2.0 * std::cos (w0) / a0;
    b2 = (1.0 - alpha * A) / a0;
    a1 = b1;
    a2 = (1.0 - alpha / A) / a0;
    designedHz = hz;
    designedDb = db;
    designedQ = q;
}
} // namespace kd::tape
