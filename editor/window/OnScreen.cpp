// Xlib's types come in through the framework's own header, with its names kept apart from ours.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "OnScreen.h"

namespace kd
{
#if JUCE_LINUX
namespace
{
    // The framework reads X events only when the connection's socket is readable. A round trip
    // made outside its handler may pull events into Xlib's queue, where they would wait for the
    // next event from the server: a close or a key press lost until the mouse moves. One event
    // of our own to our own window wakes the handler, which then takes every queued event.
    void wakeForQueuedEvents (::Display* display, ::Window window)
    {
        auto* x = juce::X11Symbols::getInstance();
        if (x->xEventsQueued (display, QueuedAlready) <= 0)
            return;
        static const auto wake = juce::XWindowSystemUtilities::Atoms::getCreating (display, "_KELDRA_WAKE");
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = wake;
        event.xclient.format = 32;
        x->xSendEvent (display, window, False, NoEventMask, &event);
        x->xFlush (display);
    }
} // namespace
#endif

bool isOnScreen (const juce::Component& component)
{
    if (! component.isShowing())
        return false;
   #if JUCE_LINUX
    const auto* peer = component.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (peer == nullptr || display == nullptr)
        return false;
    // Viewable: the window and every window above it are mapped.
    const auto window = (::Window) peer->getNativeHandle();
    XWindowAttributes attributes {};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const bool viewable = juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) != 0
                          && attributes.map_state == IsViewable;
    wakeForQueuedEvents (display, window);
    return viewable;
   #else
    return true;
   #endif
}
} // namespace kd
