#pragma once

#include "PageTransport.h"

#include <array>
#include <utility>
#include <vector>

namespace kd
{
// The panels that commands ask the page to open. A request made before the page is ready waits
// as a flag, and the ready handshake sends it.
enum class PagePanel { print, sessions, keys, newSession, saveAs };

// The editor's sends to the page and their three rules: *always* whenever the view is visible,
// *when ready* only once the page has said it is ready (else dropped), *deferred* as a panel flag
// until then. Message thread.
class PageLink
{
public:
    explicit PageLink (PageTransport& transportToUse) : transport (transportToUse) {}

    void send (const juce::String& name, const juce::var& payload = emptyPayload());
    void sendWhenReady (const juce::String& name, const juce::var& payload = emptyPayload());

    // Sends the panel's event when the page is ready; otherwise raises its flag and returns false.
    bool sendOrDefer (PagePanel panel, const juce::var& payload = emptyPayload());

    // Clears the panel's flag and says whether it was raised.
    bool takePending (PagePanel panel);

    void markReady() { pageReady = true; }
    bool isReady() const { return pageReady; }

    // Off the screen (its window hidden, unmapped or minimised) the page is sent nothing, so that
    // it draws nothing: the latest of each event is kept instead, and they go out in order when
    // it is back. Says whether the page has just come back.
    bool setOnScreen (bool nowOnScreen);
    bool isOnScreen() const { return onScreen; }

    static juce::String eventFor (PagePanel panel);
    static juce::var emptyPayload() { return juce::var (new juce::DynamicObject()); }

private:
    void emit (const juce::String& name, const juce::var& payload);

    PageTransport& transport;
    bool pageReady = false; // from the first kdReady on
    std::array<bool, 5> pending {};
    bool onScreen = true;
    std::vector<std::pair<juce::String, juce::var>> kept; // while off the screen
};
} // namespace kd
