/*
 * Routes editor events to the page through the transport, gated by readiness and by screen state.
 * sendWhenReady drops events and sendOrDefer raises panel flags until markReady. emit holds events
 * back while the page is off the screen, keeping the latest of each name until setOnScreen sends
 * them.
 */
#include "PageLink.h"

namespace kd
{
void PageLink::send (const juce::String& name, const juce::var& payload) { emit (name, payload); }

void PageLink::sendWhenReady (const juce::String& name, const juce::var& payload)
{
    if (pageReady)
        emit (name, payload);
}

bool PageLink::sendOrDefer (PagePanel panel, const juce::var& payload)
{
    if (! pageReady)
    {
        pending[static_cast<size_t> (panel)] = true;
        return false;
    }
    emit (eventFor (panel), payload);
    return true;
}

bool PageLink::setOnScreen (bool nowOnScreen)
{
    // Only an off-to-on change counts; a repeated true flushes nothing.
    const bool back = nowOnScreen && ! onScreen;
    onScreen = nowOnScreen;
    // std::exchange empties kept before the loop, so each held event goes out once.
    if (back)
        for (const auto& [name, payload] : std::exchange (kept, {}))
            transport.emit (name, payload);
    return back;
}

void PageLink::emit (const juce::String& name, const juce::var& payload)
{
    if (onScreen)
    {
        transport.emit (name, payload);
        return;
    }
    // Dropping the older event with the same name and appending the new one moves that name to the
    // end, so the flush follows the order of each name's latest send.
    std::erase_if (kept, [&name] (const auto& event) { return event.first == name; });
    kept.emplace_back (name, payload);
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
