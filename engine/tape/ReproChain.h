#pragma once

#include "ReproHead.h"
#include "TapeEQ.h"

namespace kd::tape
{
// One reproduce chain: flux derivative, integrator, DC blocker, head losses and bump,
// reproduce EQ with its treble alignment, and the output lowpass. The engine runs two: the wet
// read and the dry source off tape.
class ReproChain
{
public:
    // Playback level of the chain's output at nominal speed.
    static constexpr double kLevel = 3.16;

    ReproHead head;
    TapeEQ eq;

    double integrator = 0.0;
    double dcBlock = 0.0;
    double out1 = 0.0;
    double out2 = 0.0;
    double previous = 0.0; // last print value, for the derivative
    double integratorStep = 0.0;
    double dcStep = 0.0;
    double outCoeff = 0.0;
    double rate = 48000.0;
    double integratorHz = TapeEQ::kNabIntegratorHz; // the corner integratorStep was made for

    // Output lowpass corner at a rate; the alignment fits up to it too.
    static double outputCorner (double sampleRate);

    // Per-rate set-up: sizes the gap ring, takes the rate everywhere (a new rate unaligns the
    // EQ) and clears every state.
    void prepare (double sampleRate);
    // Clears the gap ring and every state.
    void reset();

    // Head geometry with the coating thickness already scaled by the stock.
    void setGeometry (const HeadGeometry& geometry) { head.geometry = geometry; }

    // Aligns the EQ for the chain's own head; no-op for the keys of the last alignment.
    void align (TapeEQ::Curve curve, double ips, double fitLimit, const ReaderResponse& reader);
    // Takes a precomputed alignment, keeping running states.
    void adoptAlignment (const TapeEQ& aligned);

    // Flux derivative through the output lowpass, at head speed v (ips); speedRatio scales the
    // derivative (v over the speed the print was made at). ms normalises the flux.
    double process (double x, double speed, double speedRatio, double ms);

    // The wet read: v the tape speed, c the speed the print was made at (both ips). The level
    // follows the speed, so a stopped tape falls silent.
    double playWet (double x, double v, double c, double ms);
    // The dry source read off tape at nominal speed.
    double playDryTape (double x, double ips, double ms);

private:
    void followIntegrator();
};
} // namespace kd::tape
