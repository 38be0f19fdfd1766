#include "CloseGuard.h"

#include "shell/AppHolder.h"

#include <juce_events/juce_events.h>

namespace
{
// Message thread only.
std::function<void()>& currentAsk()
{
    static std::function<void()> ask;
    return ask;
}
} // namespace

void KDCloseGuard::setAsk (std::function<void()> ask) { currentAsk() = std::move (ask); }

void KDCloseGuard::clearAsk() { currentAsk() = nullptr; }

bool KDCloseGuard::hasAsk() { return currentAsk() != nullptr; }

bool KDCloseGuard::ask()
{
    // A copy, so an ask that ends the editor (and so empties the guard) runs to its end.
    const auto ask = currentAsk();
    if (! ask)
        return false;
    ask();
    return true;
}

void KDCloseGuard::confirmedQuit()
{
    kd::app::saveProcessorState();
    juce::MessageManager::getInstance()->stopDispatchLoop();
}
