/*
 * Builds the page's kdMeters object from the processor's readouts and learn flag, with one atomic
 * load per property, in a new DynamicObject that the returned var holds.
 */
#include "MeterPayload.h"

#include "processor/ChainProcessor.h"

namespace kd
{
namespace
{
    // Rounds through float, so each number carries no more precision than single.
    double single (double v) { return static_cast<double> (static_cast<float> (v)); }
} // namespace

juce::var meterPayload (const ChainProcessor& p)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("ips", single (p.readouts.meterIps.load()));
    o->setProperty ("delay", single (p.readouts.meterDelay.load()));
    o->setProperty ("err", single (p.readouts.meterErr.load()));
    // The lock and armed values go as they are loaded, not through single.
    o->setProperty ("lock", p.readouts.meterLock.load());
    o->setProperty ("nullMs", single (p.readouts.nullParkMs.load()));
    o->setProperty ("liveMs", single (p.readouts.meterLiveMs.load()));
    o->setProperty ("thumb", single (p.readouts.meterThumb.load()));
    o->setProperty ("thumbHard", single (p.readouts.meterThumbHard.load()));
    o->setProperty ("armed", p.requests.learnArmed.load());
    return juce::var (o);
}
} // namespace kd
