#pragma once

namespace kd::tape
{
// Reproduce head geometry (inches) and its head bump.
struct HeadGeometry
{
    double gap = 1.18e-4;
    double spacing = 4e-6;
    double thickness = 3.5e-4;   // coating, before the stock's factor
    double bumpHz = 62.0;        // head-bump centre at 30 ips
    double bumpDb = 2.6;
    double bumpQ = 0.85;
};
} // namespace kd::tape
