// Xlib's types come in through the framework's own header, with its names kept apart from ours.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "CloseThroughMenus.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace kd
{
#if JUCE_LINUX
namespace
{
    // Xlib turns each event read from the server into an XEvent through a converter per event
    // type; ours runs the one it replaces, then looks. The wire form is opaque here.
    using Converter = Bool (*) (Display*, XEvent*, void*);
    using SetConverter = Converter (*) (Display*, int, Converter);

    Converter previous = nullptr;
    Atom protocols = 0, deleteWindow = 0;
    juce::Component::SafePointer<juce::Component> watched;

    // After the framework has had the message: it passed it on unless a modal component blocked
    // the window. A menu (a temporary window) is closed and the close goes on; anything else, a
    // message box say, keeps it out. As with Ctrl+Q over a menu, the close waits for the menu's
    // own closing to be handled: a question opened before that was at times left without the
    // keyboard.
    void closeIfAMenuKeptItOut (::Window target)
    {
        auto* window = watched.getComponent();
        auto* peer = window != nullptr ? window->getPeer() : nullptr;
        if (peer == nullptr || (::Window) peer->getNativeHandle() != target || ! window->isCurrentlyBlockedByAnotherModalComponent())
            return;
        auto* modal = juce::Component::getCurrentlyModalComponent();
        auto* modalPeer = modal != nullptr ? modal->getPeer() : nullptr;
        if (modalPeer == nullptr || (modalPeer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0)
            return;
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::callAsync ([window = watched]
        {
            if (auto* w = window.getComponent())
                w->userTriedToCloseWindow();
        });
    }

    // Runs inside Xlib, with the display locked: no X call here, only a note for the message loop.
    Bool convert (Display* display, XEvent* event, void* wire)
    {
        const auto keep = previous (display, event, wire);
        if (keep && event->type == ClientMessage && event->xclient.message_type == protocols && event->xclient.format == 32
            && (Atom) event->xclient.data.l[0] == deleteWindow)
            juce::MessageManager::callAsync ([target = event->xclient.window] { closeIfAMenuKeptItOut (target); });
        return keep;
    }
} // namespace

void hearCloseThroughMenus (juce::Component& window)
{
    watched = &window;
    if (previous != nullptr)
        return;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    // The framework loads Xlib at run time; the library stays loaded while it runs.
    auto* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    auto* setConverter = xlib != nullptr ? reinterpret_cast<SetConverter> (dlsym (xlib, "XESetWireToEvent")) : nullptr;
    if (display == nullptr || setConverter == nullptr)
        return;
    const auto& atoms = juce::XWindowSystem::getInstance()->getAtoms();
    protocols = atoms.protocols;
    deleteWindow = atoms.protocolList[juce::XWindowSystemUtilities::Atoms::DELETE_WINDOW];
    // Locked, so that no event is read before the converter it replaces is known.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    previous = setConverter (display, ClientMessage, convert);
}

#else
void hearCloseThroughMenus (juce::Component&) {}
#endif
} // namespace kd
