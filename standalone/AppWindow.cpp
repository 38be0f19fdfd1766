#include "AppWindow.h"

#include "editor/WebRackEditor.h"
#include "editor/bridge/PageBackground.h"
#include "editor/window/CloseGuard.h"
#include "editor/window/FirstFrames.h"

AppWindow::AppWindow (const juce::String& title, std::unique_ptr<juce::StandalonePluginHolder> holder)
    : StandaloneFilterWindow (title, juce::Colour (kd::pageBackgroundArgb), std::move (holder))
{
    // On Linux the framework maps the window each time it re-creates it, shown or not, where and
    // as large as it is at that moment: the wrapper left it mapped at 128 px in the middle of the
    // screen, and the native title bar would map it once more. Off the screen while it is set
    // up, and back unmapped: it appears once, when shown, where it belongs.
    removeFromDesktop();

    // The wrapper's options (device dialog, state files, reset) are not part of this app: the
    // device choices live in the settings window.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Options")
            button->setVisible (false);

    // The window manager draws the title bar.
    setUsingNativeTitleBar (true);

    // The framework would declare the law's largest size as the window's: maximised, it would
    // stop short of the screen. The window takes any size the window manager gives it, the rack
    // the largest lawful size inside it; the editor's own corner still follows the law.
    setConstrainer (nullptr);

    // The editor puts its menu bar on this window as the wrapper adds it, while the window is
    // still the framework's 128 px placeholder: the window lays the editor out at that size and
    // the editor's constrainer leaves it at its minimum width. So the wrapper's placement was
    // worked out for the wrong size too; both are done again here.
    giveEditorItsSize();
    placeOnScreen();

    addToDesktop();
    // Mapped, the window shows the page colour until its first paint, not the window manager's.
    if (auto* peer = getPeer())
        kd::fillBeforePaint (*peer, juce::Colour (kd::pageBackgroundArgb));
}

void AppWindow::closeButtonPressed()
{
    if (! KDCloseGuard::ask())
        StandaloneFilterWindow::closeButtonPressed();
}

juce::BorderSize<int> AppWindow::frame() const
{
    auto* peer = getPeer();
    return peer != nullptr ? peer->getFrameSize() : juce::BorderSize<int>();
}

// The size the editor asked for at construction, or less on a screen too small for it. The
// window follows its content, which follows the editor.
void AppWindow::giveEditorItsSize()
{
    auto* processor = getAudioProcessor();
    auto* editor = processor != nullptr ? dynamic_cast<WebRackEditor*> (processor->getActiveEditor()) : nullptr;
    if (editor == nullptr)
        return;

    // The window manager frames the window only once it is shown: room is kept for a usual frame.
    const juce::BorderSize<int> usualFrame (32, 8, 8, 8);
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto room = display != nullptr ? usualFrame.subtractedFrom (getContentComponentBorder().subtractedFrom (display->userBounds.toNearestInt()))
                                         : juce::Rectangle<int> (0x3fffffff, 0x3fffffff);
    const auto size = editor->askedSizeWithin (room);
    editor->setSize (size.x, size.y);
}

// As the wrapper places it: where the window was left (kept on that screen), else centred on the
// main screen.
void AppWindow::placeOnScreen()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (displays.displays.isEmpty())
        return;

    auto bounds = getBounds();
    constexpr int unset = -100; // the wrapper's value for "no position stored"
    auto* props = pluginHolder->settings.get();
    const auto x = props != nullptr ? props->getIntValue ("windowX", unset) : unset;
    const auto y = props != nullptr ? props->getIntValue ("windowY", unset) : unset;

    if (x != unset && y != unset)
    {
        const auto screen = displays.getDisplayForRect (bounds.withPosition (x, y))->userBounds.toNearestInt();
        bounds.setPosition (juce::jlimit (screen.getX(), juce::jmax (screen.getX(), screen.getRight() - bounds.getWidth()), x),
                            juce::jlimit (screen.getY(), juce::jmax (screen.getY(), screen.getBottom() - bounds.getHeight()), y));
    }
    else
    {
        bounds.setCentre (displays.getPrimaryDisplay()->userBounds.toNearestInt().getCentre());
    }
    setTopLeftPosition (bounds.getPosition());
}
