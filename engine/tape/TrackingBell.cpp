#include "TrackingBell.h"

#include "ExactlyEqual.h"
#include "SineOfTurns.h"

#include <algorithm>
#include <cmath>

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
    // The centre as a fraction of the rate: sin and cos of w0 = 2 pi x that, in whole turns.
    double turns = std::max (std::min (0.45 * rate, hz), 10.0) / rate;
    if (turns >= 1.0) // only at a rate below 10 Hz
        turns -= std::floor (turns);
    const double quarterOn = turns < 0.75 ? turns + 0.25 : turns - 0.75;
    const double alpha = sineOfTurns (turns) / (2.0 * std::max (q, 0.05));
    const double a0 = 1.0 + alpha / A;
    b0 = (1.0 + alpha * A) / a0;
    b1 = -2.0 * sineOfTurns (quarterOn) / a0;
    b2 = (1.0 - alpha * A) / a0;
    a1 = b1;
    a2 = (1.0 - alpha / A) / a0;
    designedHz = hz;
    designedDb = db;
    designedQ = q;
}
} // namespace kd::tape
