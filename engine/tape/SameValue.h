#pragma once

namespace kd::tape
{
// Exact equality for cached design inputs: a filter is redesigned only when an input really
// changed. Not-a-number never equals anything, so it always redesigns.
inline bool sameValue (double a, double b) { return a <= b && a >= b; }
} // namespace kd::tape
