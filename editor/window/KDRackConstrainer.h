#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the editor in the rack's proportions: height = ceil (width × ratio) + chrome, the width
// within 900..2280 px. The page reports the rack's natural size and its unscaled chrome (kdFit);
// the window-size menu names a percentage of a 1520 px default width.
// The law is the editor's wish and what a drag of its corner follows. A size that the window or
// the host gives the editor (maximised, tiled, a host that resizes without asking) is taken as
// given, and the rack takes the largest lawful size inside it.
class KDRackConstrainer final : public juce::ComponentBoundsConstrainer
{
public:
    static constexpr int minWidth = 900;
    static constexpr int maxWidth = 2280;
    static constexpr int defaultWidth = 1520;
    static constexpr int defaultPct = 100;
    static constexpr int appChrome = 105;
    static constexpr int pluginChrome = 30;
    static constexpr double naturalRatio = 632.0 / 1900.0;

    // Starts from the natural rack ratio and the given chrome, with the law's size limits set.
    explicit KDRackConstrainer (int chromeHeightToUse);
    ~KDRackConstrainer() override;

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

    // A drag of the editor's own corner runs between these two.
    void resizeStart() override;
    void resizeEnd() override;

    double getRatio() const noexcept { return ratio; }
    int getChromeHeight() const noexcept { return chromeHeight; }

    // The law's height for a width already within the limits.
    int heightFor (int width) const;

    // The law's size for any width: the width clamped, then its height.
    juce::Point<int> sizeFor (int width) const;

    // From now on the limits only widen as the law moves: a host holds the limits it was given,
    // those of the first show before the page's measures came among them, and may ask for any
    // size within them, which the editor then takes as given.
    void keepGivenLimits() { keepsGivenLimits = true; }

    // The largest size of the law inside an area, at its top and centred across: the rack's place
    // in the editor.
    juce::Rectangle<int> lawfulInside (juce::Rectangle<int> area) const;

    // kdFit: takes the page's measures when they make sense and re-applies the limits. The editor
    // keeps its size: the rack is fitted into it again. Sizes under 1 px change nothing; a ratio
    // outside (0.01, 100) keeps the old ratio and chrome.
    void fit (double naturalWidth, double naturalHeight, int chromeHeightToUse);

    // The stored form of a window percentage.
    static int clampPct (int pct);

    // The editor's width for a stored percentage.
    static int widthForPct (int pct);

    // setWindowPct's sizing: re-applies the limits and resizes the editor to the percentage's
    // width and the law's height, keeping its position (also when nothing changes). Returns the
    // percentage to store.
    int applyPct (juce::Component& editor, int pct);

protected:
    // A size its parent gives the editor is taken as asked; a corner drag, or an editor of its
    // own on the desktop, gets the law's.
    void applyBoundsToComponent (juce::Component& component, juce::Rectangle<int> bounds) override;

private:
    void applyLimits();

    double ratio = naturalRatio;
    int chromeHeight;
    bool dragging = false;
    bool keepsGivenLimits = false;
    // The framework checks the bounds, then applies them: what was asked in between.
    juce::Rectangle<int> asked;

    JUCE_DECLARE_NON_COPYABLE (KDRackConstrainer)
};
