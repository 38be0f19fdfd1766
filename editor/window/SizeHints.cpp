// Xlib's types come in through the framework's own header, with its names kept apart from ours.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "SizeHints.h"

namespace kd
{
#if JUCE_LINUX
void declareSizeHints (juce::ComponentPeer& peer, const SizeHints& wanted)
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
    const auto declared = [] (juce::Point<int> size) { return size.x > 0 && size.y > 0; };
    const auto bounds = peer.getBounds();
    // As the framework writes them, with these in place of its fixed size.
    hints->flags = USSize | USPosition;
    hints->x = juce::roundToInt (bounds.getX() * scale);
    hints->y = juce::roundToInt (bounds.getY() * scale);
    hints->width = physical (bounds.getWidth());
    hints->height = physical (bounds.getHeight());
    if (declared (wanted.minimum))
    {
        hints->flags |= PMinSize;
        hints->min_width = physical (wanted.minimum.x);
        hints->min_height = physical (wanted.minimum.y);
    }
    if (declared (wanted.maximum))
    {
        hints->flags |= PMaxSize;
        hints->max_width = physical (wanted.maximum.x);
        hints->max_height = physical (wanted.maximum.y);
    }
    if (wanted.aspect > 0.0)
    {
        // X takes the aspect as a fraction of whole numbers.
        constexpr int denominator = 100000;
        hints->flags |= PAspect | PBaseSize;
        hints->min_aspect.x = hints->max_aspect.x = juce::roundToInt (wanted.aspect * denominator);
        hints->min_aspect.y = hints->max_aspect.y = denominator;
        hints->base_width = juce::roundToInt (wanted.base.x * scale);
        hints->base_height = juce::roundToInt (wanted.base.y * scale);
    }
    x->xSetWMNormalHints (display, (::Window) peer.getNativeHandle(), hints);
    x->xFree (hints);
    x->xFlush (display);
}

#else
void declareSizeHints (juce::ComponentPeer&, const SizeHints&) {}
#endif
} // namespace kd
