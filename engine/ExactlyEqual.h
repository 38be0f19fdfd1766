#pragma once

#include <functional>

namespace kd
{
// Exact comparison for keys that must match bit for bit (a cached design is reused only for the
// very inputs it was made for).
inline bool exactlyEqual (double a, double b) { return std::equal_to<double> {}(a, b); }
} // namespace kd
