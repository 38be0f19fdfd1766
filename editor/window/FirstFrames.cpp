// Xlib's types come in through the framework's own header, with its names kept apart from ours.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "FirstFrames.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace kd
{
#if JUCE_LINUX
void fillBeforePaint (juce::ComponentPeer& peer, juce::Colour colour)
{
    // The framework loads Xlib at run time and has no entry for this call: found in the library
    // it loaded.
    auto* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    auto* setBackground = xlib != nullptr ? reinterpret_cast<decltype (XSetWindowBackground)*> (dlsym (xlib, "XSetWindowBackground")) : nullptr;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (setBackground != nullptr && display != nullptr)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // The framework's windows use the screen's default 24-bit true-colour visual.
        setBackground (display, (::Window) peer.getNativeHandle(), (unsigned long) (colour.getARGB() & 0xffffffu));
    }
    if (xlib != nullptr)
        dlclose (xlib);
}

#else
void fillBeforePaint (juce::ComponentPeer&, juce::Colour) {}
#endif
} // namespace kd
