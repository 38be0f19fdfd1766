/*
 * Opens a VST3 plug-in's editor without the framework's own hosting. It reaches the plug-in's
 * component through the loaded instance and finds the factory of the library already in the
 * process. From that factory it makes a second edit controller and opens that controller's view in
 * a bare desktop window. Frame is the IPlugFrame and Linux IRunLoop handed to the view: it resizes
 * the window when the view asks, and runs the plug-in's file-descriptor handlers and timers on the
 * JUCE message loop. The size methods call the view directly, so they need hasView() to be true.
 */
#include "FreeSizingHost.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

#include <list>
#include <map>

using namespace Steinberg;

namespace
{
// Starting from nullptr means a null object, or a refusal that leaves the pointer untouched, both
// yield null; a successful query adds a reference that the caller must release.
template <typename Interface>
Interface* query (FUnknown* object)
{
    Interface* result = nullptr;
    if (object != nullptr)
        object->queryInterface (Interface::iid, (void**) &result);
    return result;
}

// Null when the instance has no VST3 client or the client has no component.
Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    auto* client = plugin.getVST3Client();
    return client != nullptr ? client->getIComponentPtr() : nullptr;
}

// The factory of the library the plug-in came from, already loaded.
IPluginFactory* factoryOf (juce::AudioPluginInstance& plugin)
{
    const juce::File file (plugin.getPluginDescription().fileOrIdentifier);
    // A bundle directory is searched recursively for every shared object inside it, while a plain
    // file path is tried as it is.
    auto libraries = file.isDirectory() ? file.findChildFiles (juce::File::findFiles, true, "*.so") : juce::Array<juce::File> { file };
    for (const auto& library : libraries)
        if (auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD))
            if (auto* get = (IPluginFactory* (*)()) dlsym (handle, "GetPluginFactory"))
                return get();
    // Reached when no candidate is loaded or none exports GetPluginFactory.
    return nullptr;
}

// The frame a host gives the view: it follows the view's own resize requests, and runs the
// plug-in's descriptors and timers on this message loop.
struct Frame final : IPlugFrame, Linux::IRunLoop
{
    // Wraps one plug-in timer handler in a juce::Timer, so onTimer runs on the message thread.
    struct Ticker final : juce::Timer
    {
        explicit Ticker (Linux::ITimerHandler* h) : handler (h) {}
        void timerCallback() override { handler->onTimer(); }
        Linux::ITimerHandler* handler;
    };

    // The run loop is given out by the frame object itself, which is where the plug-in looks for
    // it.
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            *obj = static_cast<IPlugFrame*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
            *obj = static_cast<Linux::IRunLoop*> (this);
        else
            return (*obj = nullptr, kNoInterface);
        return kResultOk;
    }
    // Owned by the host, which outlives the view.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // If the view asks for 640x480, the window becomes 640x480 first, then the view gets the same
    // rect through onSize, and that call's result is returned.
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        if (view == nullptr || size == nullptr)
            return kInvalidArgument;
        window.setSize (size->getWidth(), size->getHeight());
        return view->onSize (size);
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        // Registering the same fd again replaces its handler; the callback looks the fd up on
        // every call, so it always reaches the current handler, and returning true keeps it
        // registered.
        handlers[fd] = handler;
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int ready)
        {
            if (auto found = handlers.find (ready); found != handlers.end())
                found->second->onFDIsSet (ready);
            return true;
        });
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        // Every fd held by this handler is dropped, and erase returns the next iterator so the
        // walk can go on while erasing.
        for (auto it = handlers.begin(); it != handlers.end();)
        {
            if (it->second != handler)
                ++it;
            else
            {
                juce::LinuxEventLoop::unregisterFdCallback (it->first);
                it = handlers.erase (it);
            }
        }
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        // The list builds each Ticker in place and never moves it as others come and go; the
        // interval in milliseconds becomes the timer period at once.
        tickers.emplace_back (handler).startTimer ((int) ms);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        // Destroying a Ticker destroys its juce::Timer, which stops it, and every ticker of this
        // handler goes.
        tickers.remove_if ([handler] (const Ticker& t) { return t.handler == handler; });
        return kResultOk;
    }

    // The desktop window the view is embedded in and sized with.
    juce::Component window;
    // Maps each registered file descriptor to the handler called when it is ready.
    std::map<int, Linux::IEventHandler*> handlers;
    std::list<Ticker> tickers;
};
} // namespace

// A null pointer marks a step the constructor did not reach, and the destructor checks each one.
struct FreeSizingHost::Impl
{
    Frame frame;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* link = nullptr;
    Vst::IConnectionPoint* componentLink = nullptr;
    IPlugView* view = nullptr;
};

FreeSizingHost::FreeSizingHost (juce::AudioPluginInstance& plugin) : impl (std::make_unique<Impl>())
{
    auto& d = *impl;
    d.component = componentOf (plugin);
    auto* factory = factoryOf (plugin);
    TUID controllerId {};
    // Any failure here leaves view null, so hasView() is false and nothing is shown.
    if (d.component == nullptr || factory == nullptr || d.component->getControllerClassId (controllerId) != kResultOk
        || factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &d.controller) != kResultOk)
        return;
    // The controller is initialized, with no host context, before any other call on it.
    d.controller->initialize (nullptr);
    d.link = query<Vst::IConnectionPoint> (d.controller);
    d.componentLink = query<Vst::IConnectionPoint> (d.component);
    // The two sides are connected only when both offer IConnectionPoint, so this controller can
    // exchange messages with the component in use.
    if (d.link != nullptr && d.componentLink != nullptr)
        d.link->connect (d.componentLink);

    d.view = d.controller->createView (Vst::ViewType::kEditor);
    if (d.view == nullptr)
        return;
    ViewRect size {};
    d.view->getSize (&size);
    // The window has to be on the desktop before getPeer() can give a native handle for attached.
    d.frame.window.setOpaque (true);
    d.frame.window.setSize (size.getWidth(), size.getHeight());
    d.frame.window.addToDesktop (0);
    d.frame.window.setTopLeftPosition (20, 20);
    d.frame.window.setVisible (true);
    // The frame is set before attached, so a plug-in that fetches the run loop while attaching
    // finds it.
    d.view->setFrame (&d.frame);
    d.view->attached (d.frame.window.getPeer()->getNativeHandle(), kPlatformTypeX11EmbedWindowID);
}

// The view is removed while its frame is still set, and the connection is broken before release.
// The controller is terminated only after the view and the link are gone.
FreeSizingHost::~FreeSizingHost()
{
    auto& d = *impl;
    if (d.view != nullptr)
    {
        d.view->removed();
        d.view->setFrame (nullptr);
        d.view->release();
    }
    if (d.link != nullptr)
    {
        d.link->disconnect (d.componentLink);
        d.link->release();
    }
    if (d.componentLink != nullptr)
        d.componentLink->release();
    if (d.controller != nullptr)
    {
        d.controller->terminate();
        d.controller->release();
    }
}

bool FreeSizingHost::hasView() const { return impl->view != nullptr; }

// The window is resized first and the view is told afterwards, with no constraint check; a view
// must exist.
void FreeSizingHost::giveSize (int width, int height)
{
    impl->frame.window.setSize (width, height);
    ViewRect size (0, 0, width, height);
    impl->view->onSize (&size);
}

// Asking for 300x200 when the view answers 400x200 sets the window to 400x200 without onSize;
// asking for 400x200 goes on to giveSize.
void FreeSizingHost::askSize (int width, int height)
{
    const auto taken = sizeTaken (width, height);
    if (taken != juce::Point<int> (width, height))
        impl->frame.window.setSize (taken.x, taken.y);
    else
        giveSize (width, height);
}

juce::Point<int> FreeSizingHost::reportedSize() const
{
    ViewRect size {};
    impl->view->getSize (&size);
    return { size.getWidth(), size.getHeight() };
}

// checkSizeConstraint may rewrite the rect in place; its result code is not read, so the rect is
// returned as the view left it.
juce::Point<int> FreeSizingHost::sizeTaken (int width, int height) const
{
    ViewRect size (0, 0, width, height);
    impl->view->checkSizeConstraint (&size);
    return { size.getWidth(), size.getHeight() };
}

// An X11 peer's native handle holds the window id, which is widened through a pointer-sized
// integer.
unsigned long FreeSizingHost::windowId() const
{
    return (unsigned long) (juce::pointer_sized_uint) impl->frame.window.getPeer()->getNativeHandle();
}

juce::Rectangle<int> FreeSizingHost::screenArea() const { return impl->frame.window.getScreenBounds(); }
