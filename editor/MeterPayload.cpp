/*
 * Packs the processor's current meter readings into a dynamic object for the page, one atomic load
 * per field.
 */
#include "MeterPayload.h"

#include "processor/ChainProcessor.h"

namespace kd
{
namespace
{
    // Rounds to float precision and back, so a reading carries no more digits than a float holds;
    // 0.1 becomes 0.100000001490116…
    double single (double v) { return static_cast<double> (static_cast<float> (v)); }
} // namespace

juce::var meterPayload (const ChainProcessor& p)
{
    // The var takes the object through its reference count, so it is not deleted here.
    auto* o = new juce::DynamicObject();
    o->setProperty ("ips", single (p.meterIps.load()));
    o->setProperty ("delay", single (p.meterDelay.load()));
    o->setProperty ("err", single (p.meterErr.load()));
    o->setProperty ("lock", p.meterLock.load());
    o->setProperty ("nullMs", single (p.nullParkMs.load()));
    o->setProperty ("liveMs", single (p.meterLiveMs.load()));
    o->setProperty ("thumb", single (p.meterThumb.load()));
    o->setProperty ("thumbHard", single (p.meterThumbHard.load()));
    o->setProperty ("armed", p.learnArmed.load());
    return juce::var (o);
}
} // namespace kd
