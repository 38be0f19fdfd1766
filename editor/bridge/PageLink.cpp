#include "PageLink.h"

namespace kd
{
void PageLink::send (const juce::String& name, const juce::var& payload) { transport.emit (name, payload); }

void PageLink::sendWhenReady (const juce::String& name, const juce::var& payload)
{
    if (pageReady)
        transport.emit (name, payload);
}

bool PageLink::sendOrDefer (PagePanel panel, const juce::var& payload)
{
    if (! pageReady)
    {
        pending[static_cast<size_t> (panel)] = true;
        return false;
    }
    transport.emit (eventFor (panel), payload);
    return true;
}

bool PageLink::takePending (PagePanel panel)
{
    auto& flag = pending[static_cast<size_t> (panel)];
    const bool was = flag;
    flag = false;
    return was;
}

juce::String PageLink::eventFor (PagePanel panel)
{
    switch (panel)
    {
        case PagePanel::print:      return "kdPrintOpen";
        case PagePanel::sessions:   return "kdSessionsOpen";
        case PagePanel::keys:       return "kdKeysOpen";
        case PagePanel::newSession: return "kdNewSession";
        case PagePanel::saveAs:     return "kdSaveAsOpen";
    }
    return {};
}
} // namespace kd
