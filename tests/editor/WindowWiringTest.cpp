#include "common/UserFolders.h"
#include "editor/window/EditorSettings.h"
#include "EditorRig.h"

#include <cmath>

using namespace editorrig;

TEST (WindowWiring, ThePagesPercentageIsClampedStoredConfirmedAndSizesTheWindow)
{
    struct Case
    {
        juce::var pct;
        int stored, width;
    };
    const Case cases[] = { { 50, 50, 900 }, { 125, 125, 1900 }, { 500, 200, 2280 }, { juce::var(), 100, 1520 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pct.toString());
        Rig rig;
        rig.page ("kdReady");
        rig.sent.clear();
        rig.page ("kdSetWindowPct", c.pct.isVoid() ? object ({}) : object ({ { "pct", c.pct } }));
        EXPECT_EQ (rig.names(), juce::StringArray ({ "kdWindowPct" }));
        EXPECT_EQ (static_cast<int> (rig.sent[0].payload["pct"]), c.stored);
        EXPECT_EQ (kd::EditorSettings::readInt ("kdWindowPct", -1), c.stored);
        EXPECT_EQ (rig.editor->getWidth(), c.width);
        EXPECT_EQ (rig.editor->getHeight(), (int) std::ceil (c.width * 632.0 / 1900.0) + 30);
    }
}

// The page's measures set the law for the next size the editor asks for. The app's editor keeps
// the size its window gave it; a plug-in's whose limits they moved takes the law's size for its
// width, since hosts copy its window's limits only when that window is resized.
TEST (WindowWiring, ThePagesMeasuresSetTheWindowLaw)
{
    const int lawful = (int) std::ceil (1520 * 700.0 / 1900.0) + 40;
    struct Case
    {
        Deliverable deliverable;
        int height;
    };
    for (const auto& c : { Case { Deliverable::app, 611 }, Case { Deliverable::plugin, lawful } })
    {
        SCOPED_TRACE (c.deliverable == Deliverable::app ? "app" : "plug-in");
        Rig rig (c.deliverable);
        rig.page ("kdFit", object ({ { "natW", 1900.0 }, { "natH", 700.0 }, { "chromeH", 40 } }));
        EXPECT_EQ (rig.editor->getWidth(), 1520);
        EXPECT_EQ (rig.editor->getHeight(), c.height);
        rig.page ("kdSetWindowPct", object ({ { "pct", 100 } }));
        EXPECT_EQ (rig.editor->getWidth(), 1520);
        EXPECT_EQ (rig.editor->getHeight(), lawful);
    }
}

// A host may hold any limits the plug-in was given, those of its first show among them, and ask
// for a size within them at any time: the page's measures and the window sizes only widen the
// plug-in's limits. The app's window is told none: its limits are the law's as it stands.
TEST (WindowWiring, APlugInsHeightLimitsOnlyWiden)
{
    const auto fit = [] (int chrome) { return object ({ { "natW", 1900.0 }, { "natH", 632.0 }, { "chromeH", chrome } }); };
    struct Step
    {
        const char* what;
        const char* event;
        juce::var payload;
        const char *plugin, *app;
    };
    const Step steps[] {
        { "the first show", nullptr, {}, "330..789", "405..864" },
        { "a taller bar", "kdFit", fit (31), "330..790", "331..790" },
        { "a shorter bar", "kdFit", fit (29), "329..790", "329..788" },
        { "a window size", "kdSetWindowPct", object ({ { "pct", 60 } }), "329..790", "329..788" },
    };
    for (const auto deliverable : { Deliverable::plugin, Deliverable::app })
    {
        Rig rig (deliverable);
        for (const auto& s : steps)
        {
            SCOPED_TRACE (juce::String (deliverable == Deliverable::app ? "app, " : "plug-in, ") + s.what);
            if (s.event != nullptr)
                rig.page (s.event, s.payload);
            const auto& limits = *rig.editor->getConstrainer();
            EXPECT_EQ (juce::String (limits.getMinimumHeight()) + ".." + juce::String (limits.getMaximumHeight()),
                       juce::String (deliverable == Deliverable::app ? s.app : s.plugin));
        }
    }
}

TEST (WindowWiring, TheManualIsWrittenToThePrivateCacheAndOpened)
{
    Rig rig;
    rig.page ("kdOpenManual");
    const auto manual = kd::folders::cache().getChildFile ("Ostrel/KELDRA-manual.html");
    EXPECT_TRUE (manual.existsAsFile());
    EXPECT_EQ (rig.services->opened, juce::StringArray { manual.getFullPathName() });
}

TEST (WindowWiring, TheReportOpensAMailDraftThroughTheServices)
{
    Rig rig;
    rig.page ("kdSendReport");
    ASSERT_FALSE (rig.services->opened.isEmpty());
    EXPECT_TRUE (rig.services->opened[0].startsWith ("mailto:"));
}

TEST (WindowWiring, ThePlugInOpensNoSettingsWindow)
{
    Rig rig;
    rig.page ("kdOpenSettings");
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
}
