#include "MessagePump.h"
#include "StderrWatch.h"
#include "XErrorLog.h"
#include "common/Log.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>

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
} // namespace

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
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (20, 20);
        window.setVisible (true);

        EXPECT_TRUE (pumpUntil ([&] { return pagesReady() > before; }, 20000))
            << "the page's ready event did not reach the editor";

        window.clearContentComponent();
        editor.reset();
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
        EXPECT_TRUE (pumpUntil ([&] { return pagesReady() > before; }, 20000))
            << "the editor left open never heard from its page";

        window.clearContentComponent();
        editor.reset();
        plugin->releaseResources();
    }
    EXPECT_FALSE (log.contains ("CRITICAL"));
    EXPECT_EQ (xErrorCount(), 0);
}
