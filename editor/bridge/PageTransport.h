#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

namespace kd
{
// How the editor reaches the page: the web view in the product, a recorder in tests. Message
// thread only.
class PageTransport
{
public:
    virtual ~PageTransport() = default;

    // Hands one event to the page; a hidden view drops it.
    virtual void emit (const juce::String& name, const juce::var& payload) = 0;
    virtual bool isVisible() const = 0;

    // Whether the page can be seen: not in a window that is hidden, unmapped or minimised.
    virtual bool isOnScreen() const { return isVisible(); }

    // Off the screen the view rests: its page keeps its state but draws nothing, not even what
    // runs on its own clock. Back on the screen it wakes as it was.
    virtual void setResting (bool) {}

    // The component that shows the page, or none.
    virtual juce::Component* view() { return nullptr; }

    // Asks the view for the page at the resource root; in the app the view is made at the first.
    virtual void loadPage() {}

    // From now on gives the page the keyboard focus whenever its window is the active one, so
    // that its keys work without a click into it: after loading, on activation, after a dialog.
    virtual void focusPage() {}
};

// The script that hands one event to the page, as the framework's own emit writes it, built in one
// pass: the framework escapes with String::replace, whose cost grows with the square of the number
// of backslashes and quotes, so a long quoted text from a file would hold the message thread for
// minutes.
juce::String pageEventScript (const juce::String& name, const juce::var& payload);

// Builds the transport from the view's options: the resource provider and the page's listeners.
using PageTransportFactory = std::function<std::unique_ptr<PageTransport> (const juce::WebBrowserComponent::Options&)>;

// The product's transport: JUCE's web view.
PageTransportFactory webViewTransport();
} // namespace kd
