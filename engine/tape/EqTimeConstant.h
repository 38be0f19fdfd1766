#pragma once

namespace kd::tape
{
// Tape equalisation by curve (1 CCIR, anything else NAB) and tape speed.

// The treble time constant (s).
inline double eqTimeConstant (int curve, double ips)
{
    if (ips >= 22.5)
        return 17.5e-6;
    if (curve == 1)
        return ips >= 11.0 ? 35e-6 : 70e-6;
    return 50e-6;
}

// NAB below 30 ips adds the 3180 us bass time constant.
inline bool hasBassTimeConstant (int curve, double ips) { return ! (ips >= 22.5) && curve != 1; }

// The corner the three-shelf fits start from.
inline double fitStartHz (double ips)
{
    if (ips >= 22.5)
        return 16000.0;
    return ips >= 11.0 ? 14000.0 : 12500.0;
}
} // namespace kd::tape
