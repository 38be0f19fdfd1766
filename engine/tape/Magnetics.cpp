/*
 * Maps a stock index to coating parameters and a thickness factor: indices 1 to 3 have their own
 * entries, and any other index returns the struct defaults.
 */
#include "Magnetics.h"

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

} // namespace kd::tape
