#include "KDRackConstrainer.h"

#include <cmath>

KDRackConstrainer::KDRackConstrainer (int chromeHeightToUse)
    : chromeHeight (juce::jlimit (0, 400, chromeHeightToUse))
{
    applyLimits();
}

KDRackConstrainer::~KDRackConstrainer() = default;

int KDRackConstrainer::heightFor (int width) const
{
    return (int) std::ceil ((double) width * ratio) + chromeHeight;
}

juce::Point<int> KDRackConstrainer::sizeFor (int width) const
{
    const auto w = juce::jlimit (minWidth, maxWidth, width);
    return { w, heightFor (w) };
}

void KDRackConstrainer::applyLimits()
{
    auto lowest = heightFor (minWidth);
    auto highest = heightFor (maxWidth);
    if (keepsGivenLimits)
    {
        lowest = juce::jmin (lowest, getMinimumHeight());
        highest = juce::jmax (highest, getMaximumHeight());
    }
    setSizeLimits (minWidth, lowest, maxWidth, highest);
}

void KDRackConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                     const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                     bool isStretchingBottom, bool isStretchingRight)
{
    asked = bounds;
    ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                             isStretchingBottom, isStretchingRight);
    const auto w0 = bounds.getWidth();
    const auto h0 = bounds.getHeight();

    // Only a pure top or bottom drag lets the height lead; everything else follows the width.
    auto w = w0;
    if ((isStretchingTop || isStretchingBottom) && ! (isStretchingLeft || isStretchingRight))
        w = (int) std::lround ((double) (h0 - chromeHeight) / ratio);

    const auto size = sizeFor (w);
    bounds.setSize (size.x, size.y);

    // The edge opposite the one being dragged stays where it was.
    if (isStretchingLeft)
        bounds.setX (bounds.getX() + w0 - size.x);
    if (isStretchingTop)
        bounds.setY (bounds.getY() + h0 - size.y);
}

void KDRackConstrainer::resizeStart() { dragging = true; }
void KDRackConstrainer::resizeEnd() { dragging = false; }

void KDRackConstrainer::applyBoundsToComponent (juce::Component& component, juce::Rectangle<int> bounds)
{
    const bool given = ! dragging && component.getParentComponent() != nullptr;
    ComponentBoundsConstrainer::applyBoundsToComponent (component, given ? asked : bounds);
}

juce::Rectangle<int> KDRackConstrainer::lawfulInside (juce::Rectangle<int> area) const
{
    // The widest that the height allows, then down to the first width whose height fits. Below
    // the law's minimum too: a host may hold the editor to a minimum reported before the page's
    // own measures came.
    const auto byHeight = (int) std::floor ((double) (area.getHeight() - chromeHeight) / ratio) + 1;
    auto w = juce::jlimit (0, maxWidth, juce::jmin (area.getWidth(), byHeight));
    while (w > 0 && heightFor (w) > area.getHeight())
        --w;
    // At the top, as a rack hangs under the menu bar or a host's title; centred across.
    const juce::Rectangle<int> rack (w, juce::jmin (heightFor (w), area.getHeight()));
    return rack.withPosition (area.getX() + (area.getWidth() - w) / 2, area.getY());
}

void KDRackConstrainer::fit (double naturalWidth, double naturalHeight, int chromeHeightToUse)
{
    if (! (naturalWidth >= 1.0 && naturalHeight >= 1.0))
        return;

    const auto r = naturalHeight / naturalWidth;
    if (r > 0.01 && r < 100.0)
    {
        ratio = r;
        chromeHeight = juce::jlimit (0, 400, chromeHeightToUse);
    }
    applyLimits();
}

int KDRackConstrainer::clampPct (int pct) { return juce::jlimit (10, 200, pct); }

int KDRackConstrainer::widthForPct (int pct)
{
    return juce::jlimit (minWidth, maxWidth, (int) std::lround (clampPct (pct) * (double) defaultWidth / 100.0));
}

int KDRackConstrainer::applyPct (juce::Component& editor, int pct)
{
    const auto stored = clampPct (pct);
    applyLimits();
    const auto size = sizeFor (widthForPct (stored));
    editor.setSize (size.x, size.y);
    return stored;
}
