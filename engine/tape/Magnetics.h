#pragma once

#include <array>
#include <cstddef>

namespace kd::tape
{
// Jiles-Atherton parameters of a tape coating (A/m, except alpha and c, which are plain).
struct JilesAtherton
{
    double ms = 350000.0;
    double a = 22000.0;
    double alpha = 0.0016;
    double k = 27000.0;
    double c = 0.17;
};

struct StockMagnetics
{
    JilesAtherton ja;
    double thicknessFactor = 1.0; // coating thickness relative to stock 0
};

// Stocks 0 "456", 1 "900", 2 "GP9", 3 "250"; any other index is stock 0.
StockMagnetics stockMagnetics (int stock);

// The magnetics the record steps integrate with: the stock's parameters, the record-side
// rate, each channel's magnetisation and previous field, and one bias-only reference.
template <std::size_t Channels>
struct MagneticsRecord
{
    JilesAtherton ja;
    double thicknessFactor = 1.0;
    double rate = 384000.0;
    double period = 1.0 / 384000.0;
    std::array<double, Channels> m {};
    double mb = 0.0;
    std::array<double, Channels> h {};
    double hb = 0.0;

    void load (int stock)
    {
        const auto s = stockMagnetics (stock);
        ja = s.ja;
        thicknessFactor = s.thicknessFactor;
    }

    // A new record-side rate starts from a demagnetised tape.
    void setRate (double recordRate)
    {
        rate = recordRate;
        period = 1.0 / recordRate;
        clear();
    }

    void clear()
    {
        m = {};
        mb = 0.0;
        h = {};
        hb = 0.0;
    }
};

using ChannelMagnetics = MagneticsRecord<1>;
using PairMagnetics = MagneticsRecord<2>;
} // namespace kd::tape
