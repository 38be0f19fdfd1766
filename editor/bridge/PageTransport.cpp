#include "PageTransport.h"

#include "editor/bridge/PageBackground.h"
#include "editor/bridge/WebHelperLook.h"
#include "editor/window/OnScreen.h"

namespace kd
{
namespace
{
    // The view's helper process runs our binary or library but none of our code: this is its
    // one start, as the binary or library loads.
    [[maybe_unused]] const struct HelperLookAtLoad
    {
        HelperLookAtLoad() { lookLikeThePageInWebHelper(); }
    } helperLookAtLoad;

    // The framework's view paints itself white on Linux, which shows wherever its embedded
    // window does not cover it yet: before the helper's window is mapped, and on each side a
    // resize uncovers before the helper follows.
    class PageColouredView final : public juce::WebBrowserComponent
    {
    public:
        using WebBrowserComponent::WebBrowserComponent;
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (pageBackgroundArgb)); }
    };

    // Where the view goes: the page colour until the view is made, and the view at its size.
    class ViewPlace final : public juce::Component
    {
    public:
        ViewPlace() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (pageBackgroundArgb)); }
        void resized() override
        {
            for (auto* child : getChildren())
                child->setBounds (getLocalBounds());
        }
    };

    class WebViewTransport final : public PageTransport, private juce::Timer
    {
    public:
        // Making the view waits for the web helper to start, about a quarter of a second. A host
        // shows a plug-in's editor once it is built, so in the plug-in the wait is spent here. The
        // app's window is mapped while its editor is built (the framework maps it, shown or not,
        // where and as large as it is at that moment), so the app makes the view at the first load,
        // with the window already in its place in the page colour.
        explicit WebViewTransport (const juce::WebBrowserComponent::Options& optionsToUse) : options (optionsToUse)
        {
            if (! juce::JUCEApplicationBase::isStandaloneApp())
                makeView();
        }

        // The view asks its web helper to quit before it lets go of the helper's embedded window,
        // so the window may already be gone when it is unmapped and reparented: BadWindow errors,
        // which end a host that keeps Xlib's default handler. Handed back first, while the helper
        // still holds it, and no event of it reaches the view from then on.
        ~WebViewTransport() override
        {
           #if JUCE_LINUX
            if (web != nullptr)
                for (auto* child : web->getChildren())
                    if (auto* embedded = dynamic_cast<juce::XEmbedComponent*> (child))
                        embedded->removeClient();
           #endif
        }

        void emit (const juce::String& name, const juce::var& payload) override
        {
            if (isVisible())
                web->evaluateJavascript (pageEventScript (name, payload));
        }

        bool isVisible() const override { return web != nullptr && web->isVisible(); }
        // Asked of the view's place: a resting view is not visible itself.
        bool isOnScreen() const override { return web != nullptr && kd::isOnScreen (place); }

        // A hidden view has the helper's window unmapped, so WebKit takes its page for hidden
        // and stops drawing it; the page stays loaded.
        void setResting (bool resting) override
        {
            if (web != nullptr)
                web->setVisible (! resting);
        }
        juce::Component* view() override { return &place; }

        void loadPage() override
        {
            if (web == nullptr)
                makeView();
            web->goToURL (juce::WebBrowserComponent::getResourceProviderRoot());
        }

        // Checked now and every 100 ms: the framework hands the focus back to the view by itself
        // only part of the time (a dialog that closes before its modal state has ended leaves it
        // with nothing), and a window activated before the page held it keeps it for itself.
        void focusPage() override
        {
            keepPageFocused();
            startTimer (100);
        }

    private:
        void makeView()
        {
            web = std::make_unique<PageColouredView> (options);
            // Keeps the focus move below inside the view.
            web->setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
            place.addAndMakeVisible (*web);
            place.resized();
        }

        void timerCallback() override { keepPageFocused(); }

        // When our window is the active one and nothing else in it holds the keyboard. A window
        // that is not active is left alone, so X focus is never taken from where the user went;
        // behind a modal box nothing moves, the box keeps the keys.
        void keepPageFocused()
        {
            const auto* focused = juce::Component::getCurrentlyFocusedComponent();
            if (web == nullptr || (focused != nullptr && focused != web->getTopLevelComponent()))
                return;
            const auto* peer = web->getPeer();
            if (peer == nullptr || ! peer->isFocused() || web->isCurrentlyBlockedByAnotherModalComponent())
                return;
            // The view's one focusable child is the embedded window of WebKit's helper. It is
            // reached as a tab press reaches it, so the helper focuses its web view too, not only
            // its own window; while it holds the focus, our window hands X focus on to it.
            for (auto* child : web->getChildren())
                if (child->getWantsKeyboardFocus() && child->isShowing())
                    child->moveKeyboardFocusToSibling (true);
        }

        juce::WebBrowserComponent::Options options;
        ViewPlace place;
        std::unique_ptr<PageColouredView> web;
    };
} // namespace

juce::String pageEventScript (const juce::String& name, const juce::var& payload)
{
    // The JSON text goes in as a JavaScript string in single quotes: each backslash doubled and
    // each single quote escaped, so the page's parser gets the text back as it was.
    const auto json = juce::JSON::toString (payload, true);
    juce::MemoryOutputStream script ((size_t) json.getNumBytesAsUTF8() + 128);
    script << "window.__JUCE__.backend.emitByBackend(" << name.quoted() << ", '";
    for (const auto* c = json.toRawUTF8(); *c != 0; ++c)
    {
        if (*c == '\\' || *c == '\'')
            script.writeByte ('\\');
        script.writeByte (*c);
    }
    script << "');";
    return script.toUTF8();
}

PageTransportFactory webViewTransport()
{
    return [] (const juce::WebBrowserComponent::Options& options) -> std::unique_ptr<PageTransport>
    {
        return std::make_unique<WebViewTransport> (options);
    };
}
} // namespace kd
