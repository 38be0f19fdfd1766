/*
 * Filters meter pushes by comparing each push's JSON text with the last one sent.
 */
#include "MeterPushes.h"

namespace kd
{
bool MeterPushes::shouldSend (const juce::var& meters, bool rackHidden)
{
    if (rackHidden && ! meters.hasProperty ("dl"))
        return false;
    const auto text = juce::JSON::toString (meters, true);
    // Each push that has exp resets the countdown to sixteen.
    if (meters.hasProperty ("exp"))
        owed = printEndPushes;
    else if (text == last && owed > 0)
        --owed;
    else if (text == last)
        return false;
    last = text;
    return true;
}
} // namespace kd
