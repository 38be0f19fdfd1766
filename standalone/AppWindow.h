#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The app's main window: the wrapper's window, with its device handling, whose close (the title
// bar's button and the window manager's close) asks the editor first. It opens at the size the
// editor's stored window percentage gives.
class AppWindow final : public juce::StandaloneFilterWindow
{
public:
    AppWindow (const juce::String& title, std::unique_ptr<juce::StandalonePluginHolder> holder);

    void closeButtonPressed() override;

    // The window manager's frame round the window; empty until it has framed it.
    juce::BorderSize<int> frame() const;

private:
    void giveEditorItsSize();
    void placeOnScreen();
};
