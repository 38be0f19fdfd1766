/*
 * Supplies the page transport that drives an embedded web browser. The factory returns a closure
 * that builds a WebViewTransport from browser options, and each transport call goes straight to
 * that browser component.
 */
#include "PageTransport.h"

namespace kd
{
namespace
{
    class WebViewTransport final : public PageTransport
    {
    public:
        explicit WebViewTransport (const juce::WebBrowserComponent::Options& options) : web (options) {}

        void emit (const juce::String& name, const juce::var& payload) override
        {
            // Events are dropped, not queued, while the browser is hidden.
            web.emitEventIfBrowserIsVisible (juce::Identifier (name), payload);
        }

        bool isVisible() const override { return web.isVisible(); }
        juce::Component* view() override { return &web; }
        // Loads from the resource provider's root, so every file of the page comes through the
        // provider set in the options.
        void loadPage() override { web.goToURL (juce::WebBrowserComponent::getResourceProviderRoot()); }

    private:
        juce::WebBrowserComponent web;
    };
} // namespace

PageTransportFactory webViewTransport()
{
    return [] (const juce::WebBrowserComponent::Options& options) -> std::unique_ptr<PageTransport>
    {
        return std::make_unique<WebViewTransport> (options);
    };
}
} // namespace kd
