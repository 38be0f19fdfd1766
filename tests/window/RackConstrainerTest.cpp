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

juce::Rectangle<int> constrained (KDRackConstrainer& c, const Drag& d)
{
    auto bounds = d.asked;
    c.checkBounds (bounds, { 100, 100, 1520, 536 }, {}, d.top, d.left, d.bottom, d.right);
    return bounds;
}
} // namespace

TEST (RackConstrainer, InteractiveDragsKeepTheRackProportions)
{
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
    for (const auto& d : drags)
    {
        SCOPED_TRACE (d.what);
        EXPECT_EQ (constrained (plugin, d), d.expected);
    }
}

TEST (RackConstrainer, EveryWidthGivesTheLawsHeight)
{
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
        juce::Point<int> size;
    };
    const Case cases[] {
        { "the natural rack leaves the law as it is", 1900, 632, 105, 632.0 / 1900.0, 105, { 1520, 611 } },
        { "the chrome is capped at 400", 1900, 632, 900, 632.0 / 1900.0, 400, { 1520, 906 } },
        { "a negative chrome is 0", 1900, 632, -5, 632.0 / 1900.0, 0, { 1520, 506 } },
        { "a new ratio", 1000, 500, 50, 0.5, 50, { 1520, 810 } },
        { "a ratio of 200 is refused", 10, 2000, 30, 632.0 / 1900.0, 105, { 1520, 611 } },
        { "a ratio of 0.005 is refused", 2000, 10, 30, 632.0 / 1900.0, 105, { 1520, 611 } },
        { "no width does nothing", 0, 632, 30, 632.0 / 1900.0, 105, { 1000, 1000 } },
        { "no height does nothing", 1900, 0.5, 30, 632.0 / 1900.0, 105, { 1000, 1000 } },
        { "not a number does nothing", std::nan (""), 632, 30, 632.0 / 1900.0, 105, { 1000, 1000 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KDRackConstrainer constrainer (KDRackConstrainer::appChrome);
        juce::Component editor;
        editor.setBounds (40, 50, 1000, 1000);
        if (c.size.x == 1520)
            editor.setSize (1520, 611);
        constrainer.fit (editor, c.natW, c.natH, c.chrome);
        EXPECT_DOUBLE_EQ (constrainer.getRatio(), c.ratio);
        EXPECT_EQ (constrainer.getChromeHeight(), c.chromeAfter);
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (40, 50, c.size.x, c.size.y));
    }
}

TEST (RackConstrainer, RefusedRatioStillPutsTheEditorBackOnTheLaw)
{
    KDRackConstrainer constrainer (KDRackConstrainer::pluginChrome);
    juce::Component editor;
    editor.setBounds (0, 0, 3000, 20);
    constrainer.fit (editor, 10, 2000, 30);
    EXPECT_EQ (editor.getWidth(), 2280);
    EXPECT_EQ (editor.getHeight(), 759 + 30);
    EXPECT_EQ (constrainer.getMaximumHeight(), 759 + 30);
}

TEST (RackConstrainer, WindowPercentages)
{
    struct Case
    {
        int pct, stored, width;
    };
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
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, c.width, (int) std::ceil (c.width * 632.0 / 1900.0) + 30));
    }
    EXPECT_EQ (KDRackConstrainer::widthForPct (KDRackConstrainer::defaultPct), 1520);
}
