/*
 * Gives the decimation filter's gain at f Hz by summing each tap times e^(-2 pi i f j / rate).
 */
#include "DecimFir.h"

#include <complex>
#include <numbers>

namespace kd::tape
{
double decimatorMagAt (double f, double rate)
{
    std::complex<double> sum;
    for (std::size_t j = 0; j < kDecimFir.size(); ++j)
        sum += kDecimFir[j] * std::polar (1.0, -2.0 * std::numbers::pi * f * double (j) / rate);
    return std::abs (sum);
}
} // namespace kd::tape
