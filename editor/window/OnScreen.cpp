// Xlib's types come in through the framework's own header, with its names kept apart from ours.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "OnScreen.h"

namespace kd
{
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
    XWindowAttributes attributes {};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) peer->getNativeHandle(), &attributes) != 0
           && attributes.map_state == IsViewable;
   #else
    return true;
   #endif
}
} // namespace kd
