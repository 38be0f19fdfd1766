#pragma once

namespace kd::tape
{
// Peaking bell whose centre, Q and gain may move every sample; it is redesigned only when one
// of them changes.
class TrackingBell
{
public:
    double rate = 48000.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    double designedHz = -1.0, designedDb = 0.0, designedQ = -1.0;

    double process (double x, double hz, double q, double db);

    void clear() { x1 = x2 = y1 = y2 = 0.0; }

private:
    void design (double hz, double q, double db);

    // 10^(dB/40) for the gain it was formed for: the centre moves with the tape, the gain
    // rarely does.
    double amplitudeDb_ = 0.0;
    double amplitude_ = 1.0;
};
} // namespace kd::tape
