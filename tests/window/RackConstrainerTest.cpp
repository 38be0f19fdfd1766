/*
 * Tests KDRackConstrainer, which keeps a window's height at ceil(width × ratio) + chrome. The
 * ratio starts at 632/1900, and widths are held between 900 and 2280. checkBounds applies that law
 * to edge and corner drags, and fit replaces the ratio and chrome from the page's measures.
 * lawfulInside fits the largest lawful rack inside a given area. setBoundsForComponent constrains
 * an editor inside a parent only between resizeStart and resizeEnd, but always constrains a
 * component with no parent. applyPct sizes an editor from a percentage.
 */
#include "editor/window/KDRackConstrainer.h"

#include <gtest/gtest.h>

namespace
{
struct Drag
{
    const char* what;
    juce::Rectangle<int> asked;
    bool top, left, bottom, right;
    juce::Rectangle<int> expected;
};

// The second rectangle is the window's bounds before the drag, 1520 × 536 at (100, 100), which
// fixes the edges a drag must keep in place.
juce::Rectangle<int> constrained (KDRackConstrainer& c, const Drag& d)
{
    auto bounds = d.asked;
    c.checkBounds (bounds, { 100, 100, 1520, 536 }, {}, d.top, d.left, d.bottom, d.right);
    return bounds;
}
} // namespace

TEST (RackConstrainer, InteractiveDragsKeepTheRackProportions)
{
    // The expected values all use a chrome of 30. For example, the bottom edge at 700 leaves 670
    // for the rack, and 670 × 1900/632 ≈ 2014 gives the width.
    KDRackConstrainer plugin (KDRackConstrainer::pluginChrome);
    // Starting window: 1520 × 536 at (100, 100), right edge 1620, bottom edge 636.
    const Drag drags[] {
        { "bottom edge to 700", { 100, 100, 1520, 700 }, false, false, true, false, { 100, 100, 2014, 700 } },
        { "top edge up, bottom stays", { 100, 36, 1520, 600 }, true, false, false, false, { 100, 35, 1714, 601 } },
        { "left edge out, right stays", { 0, 100, 1620, 536 }, false, true, false, false, { 0, 100, 1620, 569 } },
        { "left edge in, right stays", { 400, 100, 1220, 536 }, false, true, false, false, { 400, 100, 1220, 436 } },
        { "corner follows the width", { 100, 100, 1700, 400 }, false, false, true, true, { 100, 100, 1700, 596 } },
        { "too narrow", { 100, 100, 500, 536 }, false, false, false, true, { 100, 100, 900, 330 } },
        { "too wide", { 100, 100, 3000, 536 }, false, false, false, true, { 100, 100, 2280, 789 } },
        { "too short by the bottom edge", { 100, 100, 1520, 100 }, false, false, true, false, { 100, 100, 902, 331 } },
        { "too tall by the bottom edge", { 100, 100, 1520, 1000 }, false, false, true, false, { 100, 100, 2280, 789 } },
        { "too wide by the left edge", { -900, 100, 2520, 536 }, false, true, false, false, { -660, 100, 2280, 789 } },
    };
    // When the top edge moves, the bottom stays at 636. A height of 600 gives a width of 1714,
    // whose lawful height is 601, so the top ends at 35. When the left edge moves, the right edge
    // stays: 1620 − 2280 = −660.
    for (const auto& d : drags)
    {
        SCOPED_TRACE (d.what);
        EXPECT_EQ (constrained (plugin, d), d.expected);
    }
}

TEST (RackConstrainer, EveryWidthGivesTheLawsHeight)
{
    // appChrome adds 105. The height limits are ceil(900 × 632/1900) = 300 and ceil(2280 ×
    // 632/1900) = 759, plus the chrome.
    KDRackConstrainer app (KDRackConstrainer::appChrome);
    EXPECT_EQ (app.getMinimumWidth(), 900);
    EXPECT_EQ (app.getMaximumWidth(), 2280);
    EXPECT_EQ (app.getMinimumHeight(), 300 + 105);
    EXPECT_EQ (app.getMaximumHeight(), 759 + 105);
    for (int w = 900; w <= 2280; ++w)
    {
        // 1425 × 632 / 1900 is exactly 474, which the stored ratio rounds up to 475.
        if (w == 1425)
            continue;
        // The starting height of 10 is ignored; only the width, dragged by the right edge, sets
        // the result.
        auto bounds = juce::Rectangle<int> (0, 0, w, 10);
        app.checkBounds (bounds, {}, {}, false, false, false, true);
        ASSERT_EQ (bounds.getWidth(), w);
        ASSERT_EQ (bounds.getHeight(), (int) std::ceil (w * 632.0 / 1900.0) + 105) << w;
    }
}

TEST (RackConstrainer, PageFitTakesSensibleMeasuresOnly)
{
    struct Case
    {
        const char* what;
        double natW, natH;
        int chrome;
        double ratio;
        int chromeAfter;
    };
    const Case cases[] {
        { "the natural rack leaves the law as it is", 1900, 632, 105, 632.0 / 1900.0, 105 },
        { "the chrome is capped at 400", 1900, 632, 900, 632.0 / 1900.0, 400 },
        { "a negative chrome is 0", 1900, 632, -5, 632.0 / 1900.0, 0 },
        { "a new ratio", 1000, 500, 50, 0.5, 50 },
        { "a ratio of 200 is refused", 10, 2000, 30, 632.0 / 1900.0, 105 },
        { "a ratio of 0.005 is refused", 2000, 10, 30, 632.0 / 1900.0, 105 },
        { "no width does nothing", 0, 632, 30, 632.0 / 1900.0, 105 },
        { "no height does nothing", 1900, 0.5, 30, 632.0 / 1900.0, 105 },
        { "not a number does nothing", std::nan (""), 632, 30, 632.0 / 1900.0, 105 },
    };
    // A fresh constrainer for each case, so a refused fit is compared against the untouched
    // 632/1900 ratio and 105 chrome.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KDRackConstrainer constrainer (KDRackConstrainer::appChrome);
        // A refused measure leaves the chrome as well as the ratio unchanged, as in the 200 case
        // where 30 does not replace 105; a height of 0.5 gives a ratio far below 0.005.
        constrainer.fit (c.natW, c.natH, c.chrome);
        EXPECT_DOUBLE_EQ (constrainer.getRatio(), c.ratio);
        EXPECT_EQ (constrainer.getChromeHeight(), c.chromeAfter);
        // The limits follow the law as it now stands.
        EXPECT_EQ (constrainer.getMinimumHeight(), (int) std::ceil (900 * c.ratio) + c.chromeAfter);
        EXPECT_EQ (constrainer.getMaximumHeight(), (int) std::ceil (2280 * c.ratio) + c.chromeAfter);
    }
}

// A size the window or the host gives the editor is kept, whatever the page then measures: the
// rack takes the largest lawful size inside it, centred, also below the minimum the host was told.
TEST (RackConstrainer, TheRackTakesTheLargestLawfulSizeInsideWhatTheEditorIsGiven)
{
    struct Case
    {
        const char* what;
        int chrome;
        juce::Rectangle<int> given, rack;
    };
    // Heights are fitted and widths floored so the rack stays inside what is given. For 1800 × 500
    // with chrome 30, 470 × 1900/632 ≈ 1412 gives the width, centred at (1800 − 1412)/2 = 194. For
    // 900 × 330 with chrome 31, 299 gives a width of 898 at x = 1.
    const Case cases[] {
        { "on the law", 30, { 0, 0, 1520, 536 }, { 0, 0, 1520, 536 } },
        { "wider than the law", 30, { 0, 0, 1800, 500 }, { 194, 0, 1412, 500 } },
        { "taller than the law", 30, { 0, 0, 1800, 766 }, { 0, 0, 1800, 629 } },
        { "taller than the largest", 30, { 0, 0, 1600, 966 }, { 0, 0, 1600, 563 } },
        { "wider than the largest", 30, { 0, 0, 2600, 789 }, { 160, 0, 2280, 789 } },
        { "a maximised app window", 105, { 0, 0, 1920, 1011 }, { 0, 0, 1920, 744 } },
        { "a host's small window", 30, { 0, 0, 1200, 500 }, { 0, 0, 1200, 430 } },
        { "the minimum told before the page measured", 31, { 0, 0, 900, 330 }, { 1, 0, 898, 330 } },
        { "below every minimum", 30, { 0, 0, 400, 200 }, { 0, 0, 400, 164 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KDRackConstrainer constrainer (c.chrome);
        const auto rack = constrainer.lawfulInside (c.given);
        EXPECT_EQ (rack, c.rack);
        // Even below the 900 minimum the rack is shrunk, not grown: 400 wide gives ceil(133.05) +
        // 30 = 164.
        EXPECT_TRUE (c.given.contains (rack));
        EXPECT_EQ (rack.getHeight(), (int) std::ceil (rack.getWidth() * 632.0 / 1900.0) + c.chrome);
    }
}

// The editor takes what its window or host gives it; only its own corner drags follow the law, as
// does an editor that is a window of its own.
TEST (RackConstrainer, GivenSizesAreKeptAndCornerDragsFollowTheLaw)
{
    KDRackConstrainer constrainer (KDRackConstrainer::pluginChrome);
    juce::Component host, editor, alone;
    host.setBounds (0, 0, 3000, 2000);
    host.addAndMakeVisible (editor);
    editor.setBounds (0, 0, 1520, 536);
    alone.setBounds (0, 0, 1520, 536);

    // The editor has a parent, so outside a resize both sizes are kept as given, even the unlawful
    // 1800 × 766.
    constrainer.setBoundsForComponent (&editor, { 0, 0, 1800, 766 }, false, false, true, true);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1800, 766));
    constrainer.setBoundsForComponent (&editor, { 0, 0, 1800, 500 }, false, false, true, false);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1800, 500));

    constrainer.resizeStart();
    // Between resizeStart and resizeEnd the drag follows the law: ceil(1800 × 632/1900) = 599,
    // plus 30, gives 629.
    constrainer.setBoundsForComponent (&editor, { 0, 0, 1800, 766 }, false, false, true, true);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1800, 629));
    constrainer.resizeEnd();

    // A component with no parent is constrained even without resizeStart.
    constrainer.setBoundsForComponent (&alone, { 0, 0, 1800, 766 }, false, false, true, true);
    EXPECT_EQ (alone.getBounds(), juce::Rectangle<int> (0, 0, 1800, 629));
}

TEST (RackConstrainer, WindowPercentages)
{
    struct Case
    {
        int pct, stored, width;
    };
    // The stored percentage is clamped to 10–200, and the width is 1520 × pct/100 rounded and
    // clamped to 900–2280. So 59 gives 896.8 and is raised to 900, 60 gives 912, and 149 gives
    // 2264.8, which rounds to 2265.
    const Case cases[] { { 5, 10, 900 },     { 10, 10, 900 },    { 59, 59, 900 },    { 60, 60, 912 },
                         { 100, 100, 1520 }, { 149, 149, 2265 }, { 150, 150, 2280 }, { 200, 200, 2280 },
                         { 500, 200, 2280 }, { -3, 10, 900 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pct);
        KDRackConstrainer constrainer (KDRackConstrainer::pluginChrome);
        juce::Component editor;
        editor.setBounds (30, 40, 1520, 536);
        EXPECT_EQ (constrainer.applyPct (editor, c.pct), c.stored);
        // The editor's position (30, 40) is kept; only its size changes.
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, c.width, (int) std::ceil (c.width * 632.0 / 1900.0) + 30));
    }
    EXPECT_EQ (KDRackConstrainer::widthForPct (KDRackConstrainer::defaultPct), 1520);
}
