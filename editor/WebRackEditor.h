#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

class ChainProcessor;

// The editor window: a web view that shows the rack page served from memory.
class WebRackEditor final : public juce::AudioProcessorEditor
{
public:
    explicit WebRackEditor (ChainProcessor& owner);
    void resized() override;

private:
    static std::optional<juce::WebBrowserComponent::Resource> resourceFor (const juce::String& url);
    void onReady (const juce::var& payload);
    void onFit (const juce::var& payload);

    juce::WebBrowserComponent browser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebRackEditor)
};
