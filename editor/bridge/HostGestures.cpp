/*
 * Turns the page's parameter moves into host gestures. set wraps a lone move in its own begin and
 * end, unless gesture has already opened one for that id. The shared set of open ids lets endAll
 * close whatever the page left open.
 */
#include "HostGestures.h"

#include <algorithm>

namespace kd
{
void HostGestures::set (const juce::String& id, double realValue)
{
    auto* p = apvts.getParameter (id);
    if (p == nullptr)
        return;
    // A move with no open gesture gets its own begin and end; inside an open one the host takes it
    // as part of that drag.
    const bool wrap = openGestures.count (id) == 0;
    if (wrap)
        p->beginChangeGesture();
    // Any number the page sends lands in the range; a float cast of 1e300 would not be defined.
    const auto v = std::clamp (realValue, -1.0e30, 1.0e30);
    p->setValueNotifyingHost (p->convertTo0to1 (static_cast<float> (v)));
    if (wrap)
        p->endChangeGesture();
}

void HostGestures::gesture (const juce::String& id, bool on)
{
    auto* p = apvts.getParameter (id);
    if (p == nullptr)
        return;
    if (on && openGestures.insert (id).second)
        p->beginChangeGesture();
    else if (! on && openGestures.erase (id) != 0)
        p->endChangeGesture();
}

void HostGestures::endAll()
{
    for (const auto& id : openGestures)
        if (auto* p = apvts.getParameter (id))
            p->endChangeGesture();
    openGestures.clear();
}

void HostGestures::hover (const juce::String& id)
{
    auto* p = id.isEmpty() ? nullptr : apvts.getParameter (id);
    // -1 means no parameter, both for an empty id and for one the state does not know.
    hoverIndex = p != nullptr ? p->getParameterIndex() : -1;
}
} // namespace kd
