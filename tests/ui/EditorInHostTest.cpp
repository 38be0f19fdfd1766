#include "MessagePump.h"
#include "StderrWatch.h"
#include "XErrorLog.h"
#include "FreeSizingHost.h"
#include "common/Log.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <thread>

// Last: Xlib's macros would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// The GUI formats: the headless ones make instances without editors.
std::unique_ptr<juce::AudioPluginInstance> loadBundle (juce::AudioPluginFormatManager& manager)
{
    juce::addDefaultFormatsToManager (manager);
    juce::OwnedArray<juce::PluginDescription> types;
    for (auto* format : manager.getFormats())
        if (format->getName() == "VST3")
            format->findAllTypesForFile (types, KELDRA_VST3_PATH);
    if (types.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " KELDRA_VST3_PATH;
        return nullptr;
    }
    juce::String error;
    auto plugin = manager.createPluginInstance (*types.getFirst(), 48000.0, 512, error);
    if (plugin == nullptr)
        ADD_FAILURE() << "createPluginInstance: " << error;
    return plugin;
}

void show (juce::DocumentWindow& window, juce::AudioProcessorEditor& editor)
{
    window.setContentNonOwned (&editor, true);
    window.setTopLeftPosition (20, 20);
    window.setVisible (true);
}

// As a host closes an editor: off the screen, its loop run, then deleted. The framework's embedding
// of the plug-in's window posts a call holding a raw pointer to itself for each resize of that
// window; deleted before those ran, the next pump runs them on freed memory. So the loop runs until
// the plug-in has stopped resizing its window and what that posted has run.
void closeEditor (juce::DocumentWindow& window, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    window.clearContentComponent();
    for (int still = 0; still < 5;)
    {
        const auto size = editor->getBounds();
        pumpMessages (10);
        still = editor->getBounds() == size ? still + 1 : 0;
    }
    editor.reset();
}

// How often the plug-in's log file says a page came up.
int pagesReady()
{
    juce::StringArray lines;
    lines.addLines (kd::Log::file().loadFileAsString());
    int n = 0;
    for (const auto& line : lines)
        n += line.endsWith ("PAGE  ready") ? 1 : 0;
    return n;
}
// The X windows inside a window, each as a box on the screen; the framework's 1 px focus windows
// are left out.
void windowsInside (Display* display, Window window, std::vector<juce::Rectangle<int>>& boxes)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes a {};
        int x = 0, y = 0;
        Window child = 0;
        if (XGetWindowAttributes (display, children[i], &a) != 0 && a.map_state == IsViewable
            && XTranslateCoordinates (display, children[i], root, 0, 0, &x, &y, &child) != 0 && (a.width > 1 || a.height > 1))
            boxes.push_back ({ x, y, a.width, a.height });
        windowsInside (display, children[i], boxes);
    }
    if (children != nullptr)
        XFree (children);
}

// What of a window's inside lies outside an area, as text; empty when all is inside.
juce::String windowsOutside (Display* display, Window window, juce::Rectangle<int> area)
{
    std::vector<juce::Rectangle<int>> boxes;
    windowsInside (display, window, boxes);
    juce::String found;
    for (const auto& b : boxes)
        if (! area.contains (b))
            found << b.toString() << " outside " << area.toString() << "; ";
    return boxes.empty() ? juce::String ("no window inside the host's") : found;
}

// The plug-in's own X window: the first window under the host's that declares size hints (the
// framework's embedding window declares none).
Window pluginWindow (Display* display, Window host)
{
    std::vector<Window> level { host };
    while (! level.empty())
    {
        std::vector<Window> next;
        for (auto w : level)
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
                continue;
            next.insert (next.end(), children, children + count);
            if (children != nullptr)
                XFree (children);
        }
        for (auto w : next)
        {
            XSizeHints hints {};
            long supplied = 0;
            if (XGetWMNormalHints (display, w, &hints, &supplied) != 0)
                return w;
        }
        level = next;
    }
    return 0;
}

// The size limits the plug-in's own window declares, as text.
juce::String declaredLimits (Display* display, Window host)
{
    XSizeHints hints {};
    long supplied = 0;
    const auto w = pluginWindow (display, host);
    if (w == 0 || XGetWMNormalHints (display, w, &hints, &supplied) == 0)
        return "no plug-in window with size hints";
    juce::String text;
    if ((hints.flags & PMinSize) != 0)
        text << "min " << hints.min_width << "x" << hints.min_height << " ";
    if ((hints.flags & PMaxSize) != 0)
        text << "max " << hints.max_width << "x" << hints.max_height;
    return text.trim();
}

// The limits a host learns by asking the view for the size it takes at a tiny and a huge one.
juce::String appliedLimits (const std::function<juce::Point<int> (int extent)>& taken)
{
    const auto small = taken (1), large = taken (100000);
    return "min " + juce::String (small.x) + "x" + juce::String (small.y) + " max " + juce::String (large.x) + "x"
         + juce::String (large.y);
}

// As some hosts do: the limits the plug-in's window declares are copied onto the host's own window
// when it is first shown and again each time the plug-in's window is resized, and at no other
// time.
struct CopyingHost
{
    CopyingHost (Display* d, Window h) : display (d), host (h), plugin (pluginWindow (d, h))
    {
        XSelectInput (display, plugin, StructureNotifyMask);
        copy = declaredLimits (display, host);
    }

    juce::String held()
    {
        while (XPending (display) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == plugin)
                copy = declaredLimits (display, host);
        }
        return copy;
    }

    Display* display;
    Window host, plugin;
    juce::String copy;
};

// A host copies the limits the plug-in's window declares, or reads them when it likes, and asks
// the view (checkSizeConstraint) for the size it takes: one that resizes to the declared minimum
// without telling the view would cut the rack. The two agree at each moment the host may look,
// nothing run in between: as soon as the window declares any, once the page's own measures have
// changed the law's heights (its bar is not the height the view assumed), and with the page up.
// A host that copies them on a resize holds them once the window has taken the new law.
void expectLimitsAgreeFromTheStart (Display* display, Window host, const std::function<juce::String()>& applied,
                                    const std::function<bool()>& pageUp)
{
    const auto agreeNow = [&] (const char* moment) { EXPECT_EQ (declaredLimits (display, host), applied()) << moment; };
    ASSERT_TRUE (pumpUntil ([&] { return declaredLimits (display, host).startsWith ("min"); }, 8000))
        << declaredLimits (display, host);
    agreeNow ("attached");
    CopyingHost copying (display, host);
    EXPECT_EQ (copying.held(), applied()) << "the copy at the first show";

    const auto assumed = applied();
    ASSERT_TRUE (pumpUntil ([&] { return applied() != assumed; }, 20000)) << "the view kept " << assumed;
    agreeNow ("the page's first fit");
    EXPECT_TRUE (pumpUntil ([&] { return copying.held() == applied(); }, 8000))
        << "a host that copies the limits on a resize holds " << copying.held() << ", the view takes " << applied();
    ASSERT_TRUE (pageUp());
    agreeNow ("the page up");
}

// A plug-in's editor in a host's window with its page up, and a display connection to look at
// its windows with.
struct ShownEditor
{
    bool open() { return attach() && pageUp(); }

    // The editor in the host's window, its page still to come.
    bool attach()
    {
        plugin = loadBundle (manager);
        if (plugin == nullptr)
            return false;
        plugin->prepareToPlay (48000.0, 512);
        pagesBefore = pagesReady();
        editor.reset (plugin->createEditorAndMakeActive());
        if (editor == nullptr)
            return false;
        show (window, *editor);
        display = XOpenDisplay (nullptr);
        return display != nullptr;
    }

    bool pageUp() const { return pumpUntil ([&] { return pagesReady() > pagesBefore; }, 60000); }

    Window hostWindow() const { return (Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle(); }

    ~ShownEditor()
    {
        if (display != nullptr)
            XCloseDisplay (display);
        if (editor != nullptr)
            closeEditor (window, editor);
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    juce::AudioPluginFormatManager manager;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::DocumentWindow window { "KELDRA editor host", juce::Colours::black, 0 };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    Display* display = nullptr;
    int pagesBefore = 0;
};

// A plug-in's view in a host not built on the framework, its page still to come, and a display
// connection to look at its windows with.
struct ViewInFreeHost
{
    bool open()
    {
        plugin = loadBundle (manager);
        if (plugin == nullptr)
            return false;
        plugin->prepareToPlay (48000.0, 512);
        pagesBefore = pagesReady();
        host = std::make_unique<FreeSizingHost> (*plugin);
        display = XOpenDisplay (nullptr);
        return host->hasView() && display != nullptr;
    }

    bool pageUp (int timeoutMs) const { return pumpUntil ([&] { return pagesReady() > pagesBefore; }, timeoutMs); }

    // The limits the view applies, as the host learns them from checkSizeConstraint.
    juce::String applied() const
    {
        return appliedLimits ([&] (int extent) { return host->sizeTaken (extent, extent); });
    }

    // What of the plug-in's windows lies outside the host's; empty when all is inside.
    juce::String outside() const { return windowsOutside (display, host->windowId(), host->screenArea()); }

    ~ViewInFreeHost()
    {
        if (display != nullptr)
            XCloseDisplay (display);
        host.reset();
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    juce::AudioPluginFormatManager manager;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<FreeSizingHost> host;
    Display* display = nullptr;
    int pagesBefore = 0;
};
} // namespace

// A host that sizes the plug-in's window freely hands the view sizes off the window law; the
// plug-in's checkSizeConstraint lets any size within its limits through unchanged. Whatever size
// the view is given, what it shows (its own window, the web view) stays inside it.
TEST (EditorInHost, ViewResizedFreelyByTheHostKeepsTheRackInside)
{
    ShownEditor shown;
    ASSERT_TRUE (shown.open());
    auto& editor = shown.editor;
    auto* display = shown.display;
    const auto host = shown.hostWindow();
    const auto outside = [&] { return windowsOutside (display, host, editor->getScreenBounds()); };

    const juce::Point<int> sizes[] { { 1800, 766 }, { 2200, 600 }, { 1200, 500 }, { 1520, 536 } };
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size.x) + "x" + juce::String (size.y));
        editor->setSize (size.x, size.y);
        pumpUntil ([&] { return outside().isEmpty(); }, 30000);
        EXPECT_EQ (outside(), juce::String());
        EXPECT_EQ (editor->getWidth(), size.x);
        EXPECT_EQ (editor->getHeight(), size.y);
    }

}

// A host not built on the framework hands the view each size its window takes with onSize, never
// asking checkSizeConstraint: wider or taller than the law, and under the limits the view
// reported before the page's own measures came. The plug-in's windows stay inside that size and
// the view reports the size it keeps. Such a host also finds the limits the plug-in's window
// declares equal to those the view applies, from the start.
TEST (EditorInHost, ViewSizedWithoutAskingKeepsTheRackInside)
{
    ViewInFreeHost shown;
    ASSERT_TRUE (shown.open());
    auto& host = *shown.host;
    expectLimitsAgreeFromTheStart (shown.display, host.windowId(), [&] { return shown.applied(); },
                                   [&] { return shown.pageUp (20000); });

    const juce::Point<int> sizes[] { { 1800, 766 }, { 1600, 966 }, { 1200, 500 }, { 900, 330 } };
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size.x) + "x" + juce::String (size.y));
        host.giveSize (size.x, size.y);
        pumpUntil ([&] { return shown.outside().isEmpty(); }, 30000);
        EXPECT_EQ (shown.outside(), juce::String());
        EXPECT_EQ (host.reportedSize().toString(), size.toString());
    }
}

// Some hosts take the plug-in's minimum once, when it is first shown, and ask the view
// (checkSizeConstraint) for each size they would give it: a size it takes unchanged is given with
// onSize, any other answer only resizes the host's window. Asked for that minimum after the
// page's own measures have moved the law's heights, the view takes exactly that size and the rack
// stays whole inside the window.
TEST (EditorInHost, MinimumFromTheFirstShowIsTakenAfterThePagesFit)
{
    ViewInFreeHost shown;
    ASSERT_TRUE (shown.open());
    auto& host = *shown.host;
    const auto minimum = host.sizeTaken (0, 0);
    const auto assumed = shown.applied();
    ASSERT_TRUE (pumpUntil ([&] { return shown.applied() != assumed; }, 20000)) << "the view kept " << assumed;
    ASSERT_TRUE (shown.pageUp (20000));

    host.askSize (minimum.x, minimum.y);
    pumpUntil ([&] { return shown.outside().isEmpty(); }, 30000);
    const auto window = host.screenArea();
    EXPECT_EQ (juce::Point<int> (window.getWidth(), window.getHeight()).toString(), minimum.toString());
    EXPECT_EQ (host.reportedSize().toString(), minimum.toString());
    EXPECT_EQ (shown.outside(), juce::String());
}

// In a host built on the framework too, the limits the plug-in's window declares are the ones its
// view applies from the start; after the host resizes the view they are declared again: never
// the current size alone, so the user can make the plug-in larger and smaller.
TEST (EditorInHost, PluginWindowDeclaresTheLimitsItsViewReports)
{
    ShownEditor shown;
    ASSERT_TRUE (shown.attach());
    auto& editor = shown.editor;
    // The host's editor asks the view (checkSizeConstraint) for the nearest size it takes.
    const auto taken = [&] (int extent)
    {
        juce::Rectangle<int> r (extent, extent);
        editor->getConstrainer()->checkBounds (r, editor->getBounds(), {}, false, false, false, false);
        return juce::Point<int> (r.getWidth(), r.getHeight());
    };
    const auto declared = [&] { return declaredLimits (shown.display, shown.hostWindow()); };
    const auto applied = [&] { return appliedLimits (taken); };
    expectLimitsAgreeFromTheStart (shown.display, shown.hostWindow(), applied, [&] { return shown.pageUp(); });

    const juce::Point<int> sizes[] { { 1800, 766 }, { 1200, 500 } };
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size.x) + "x" + juce::String (size.y));
        editor->setSize (size.x, size.y);
        const auto lawful = [&] { return declared() == applied(); };
        pumpUntil (lawful, 8000);
        EXPECT_TRUE (lawful()) << editor->getBounds().toString() << ": the window declares " << declared()
                               << ", the view reports " << applied();
    }
}

TEST (EditorInHost, PageEventsReachTheEditorWithoutXErrors)
{
    {
        juce::AudioPluginFormatManager manager;
        auto plugin = loadBundle (manager);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 512);

        const int before = pagesReady();
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorAndMakeActive());
        ASSERT_NE (editor, nullptr);

        juce::DocumentWindow window ("KELDRA editor host", juce::Colours::black, 0);
        show (window, *editor);

        EXPECT_TRUE (pumpUntil ([&] { return pagesReady() > before; }, 60000))
            << "the page's ready event did not reach the editor";

        closeEditor (window, editor);
        plugin->releaseResources();
    }
    EXPECT_EQ (xErrorCount(), 0);
}

// Hosts open and close an editor within milliseconds while scanning. No load may reach the web
// helper for a view already gone, and one editor left open still brings its page up.
TEST (EditorInHost, OpenedAndClosedAtOnceTwentyTimes)
{
    StderrWatch log;
    {
        juce::AudioPluginFormatManager manager;
        auto plugin = loadBundle (manager);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 512);

        juce::DocumentWindow window ("KELDRA editor host", juce::Colours::black, 0);
        window.setTopLeftPosition (20, 20);
        window.setVisible (true);
        for (int i = 0; i < 20; ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorAndMakeActive());
            ASSERT_NE (editor, nullptr);
            if (i % 2 == 0) // as a scanning host does, or in a window as a user does
            {
                window.setContentNonOwned (editor.get(), true);
                window.clearContentComponent();
            }
        }

        const int before = pagesReady();
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorAndMakeActive());
        window.setContentNonOwned (editor.get(), true);
        EXPECT_TRUE (pumpUntil ([&] { return pagesReady() > before; }, 60000))
            << "the editor left open never heard from its page";

        closeEditor (window, editor);
        plugin->releaseResources();
    }
    EXPECT_FALSE (log.contains ("CRITICAL"));
    EXPECT_EQ (xErrorCount(), 0);
}

// Not a test: bench/ui-cost.sh runs it to hold an editor open while it measures the web process.
// KELDRA_BENCH_HOLD_S gives the seconds to hold after the page is ready; KELDRA_BENCH_PROCESS=1
// has a host thread process a tone in real time meanwhile, 512 samples at 48 kHz a block;
// KELDRA_BENCH_HIDE_S hides the window that many seconds after the page is ready, as a host does
// when the user closes a plug-in's window, keeping the editor.
TEST (EditorInHost, DISABLED_HeldOpenForBench)
{
    const int before = pagesReady();
    const int holdMs = juce::SystemStats::getEnvironmentVariable ("KELDRA_BENCH_HOLD_S", "30").getIntValue() * 1000;
    const bool process = juce::SystemStats::getEnvironmentVariable ("KELDRA_BENCH_PROCESS", "0") == "1";
    const int hideMs = juce::SystemStats::getEnvironmentVariable ("KELDRA_BENCH_HIDE_S", "-1").getIntValue() * 1000;

    juce::AudioPluginFormatManager manager;
    auto plugin = loadBundle (manager);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    std::atomic<bool> running { process };
    std::thread host ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double phase = 0.0;
        auto next = std::chrono::steady_clock::now();
        while (running.load())
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto s = (float) (0.25 * std::sin (phase));
                phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0;
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            plugin->processBlock (buffer, midi);
            next += std::chrono::microseconds (512 * 1000000 / 48000);
            std::this_thread::sleep_until (next);
        }
    });

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorAndMakeActive());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("KELDRA editor host", juce::Colours::black, 0);
    show (window, *editor);
    EXPECT_TRUE (pumpUntil ([&] { return pagesReady() > before; }, 30000));
    std::cout << "bench: page ready" << std::endl;
    if (hideMs >= 0)
    {
        pumpMessages (hideMs);
        window.setVisible (false);
        std::cout << "bench: hidden" << std::endl;
        if (const auto againMs = juce::SystemStats::getEnvironmentVariable ("KELDRA_BENCH_SHOW_AGAIN_S", "-1").getIntValue() * 1000; againMs >= 0)
        {
            pumpMessages (againMs);
            window.setVisible (true);
            std::cout << "bench: shown again" << std::endl;
        }
    }
    pumpMessages (holdMs);

    running = false;
    host.join();
    closeEditor (window, editor);
    plugin->releaseResources();
}
