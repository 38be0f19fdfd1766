#include "WebRackEditor.h"

#include "KeldraPage.h"
#include "processor/ChainProcessor.h"
#include "common/Version.h"

WebRackEditor::WebRackEditor (ChainProcessor& owner)
    : AudioProcessorEditor (owner),
      browser (juce::WebBrowserComponent::Options {}
                   .withNativeIntegrationEnabled()
                   .withKeepPageLoadedWhenBrowserIsHidden()
                   .withResourceProvider ([] (const juce::String& url) { return resourceFor (url); })
                   .withEventListener ("kdReady", [this] (const juce::var& v) { onReady (v); })
                   .withEventListener ("kdFit", [this] (const juce::var& v) { onFit (v); }))
{
    addAndMakeVisible (browser);
    browser.goToURL (juce::WebBrowserComponent::getResourceProviderRoot());
    setSize (1520, 536);
}

void WebRackEditor::resized() { browser.setBounds (getLocalBounds()); }

std::optional<juce::WebBrowserComponent::Resource> WebRackEditor::resourceFor (const juce::String& url)
{
    const auto path = url.upToFirstOccurrenceOf ("?", false, false);
    if (path == "/" || path == "/index.html")
    {
        const auto* bytes = reinterpret_cast<const std::byte*> (KeldraPage::rackv21wired_html);
        return juce::WebBrowserComponent::Resource { { bytes, bytes + KeldraPage::rackv21wired_htmlSize }, "text/html" };
    }
    return std::nullopt;
}

void WebRackEditor::onReady (const juce::var&)
{
    juce::Logger::writeToLog ("KELDRA page: kdReady");
    auto* init = new juce::DynamicObject();
    init->setProperty ("version", kd::kVersionText);
    init->setProperty ("standalone", processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone);
    browser.emitEventIfBrowserIsVisible ("kdInit", juce::var (init));
}

void WebRackEditor::onFit (const juce::var&)
{
    juce::Logger::writeToLog ("KELDRA page: kdFit");
}
