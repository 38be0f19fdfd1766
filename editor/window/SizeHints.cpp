// Xlib's types come in through the framework's own header, with its names kept apart from ours.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "SizeHints.h"

namespace kd
{
#if JUCE_LINUX
void declareSizeLimits (juce::ComponentPeer& peer, juce::Point<int> minimum, juce::Point<int> maximum)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    if (display == nullptr || x == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* hints = x->xAllocSizeHints();
    if (hints == nullptr)
        return;

    const auto scale = peer.getPlatformScaleFactor();
    const auto physical = [scale] (int logical) { return juce::jmax (1, juce::roundToInt (logical * scale)); };
    const auto bounds = peer.getBounds();
    // As the framework writes them, with the limits in place of its fixed size.
    hints->flags = USSize | USPosition | PMinSize | PMaxSize;
    hints->x = juce::roundToInt (bounds.getX() * scale);
    hints->y = juce::roundToInt (bounds.getY() * scale);
    hints->width = physical (bounds.getWidth());
    hints->height = physical (bounds.getHeight());
    hints->min_width = physical (minimum.x);
    hints->min_height = physical (minimum.y);
    hints->max_width = physical (maximum.x);
    hints->max_height = physical (maximum.y);
    x->xSetWMNormalHints (display, (::Window) peer.getNativeHandle(), hints);
    x->xFree (hints);
}

#else
void declareSizeLimits (juce::ComponentPeer&, juce::Point<int>, juce::Point<int>) {}
#endif
} // namespace kd
