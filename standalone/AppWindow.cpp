#include "AppWindow.h"

#include "editor/CloseGuard.h"

AppWindow::AppWindow (const juce::String& title, std::unique_ptr<juce::StandalonePluginHolder> holder)
    : StandaloneFilterWindow (title,
                              juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                              std::move (holder))
{
    // The wrapper's options (device dialog, state files, reset) are not part of this app: the
    // device choices live in the settings window.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Options")
            button->setVisible (false);

    // The window manager draws the title bar. Switching after the wrapper has sized the window
    // around its own title bar would leave the editor taller than its law: keep its size.
    if (auto* content = getContentComponent())
    {
        const auto size = content->getBounds().getBottomRight() - content->getBounds().getTopLeft();
        setUsingNativeTitleBar (true);
        setContentComponentSize (size.x, size.y);
    }
}

void AppWindow::closeButtonPressed()
{
    if (! KDCloseGuard::ask())
        StandaloneFilterWindow::closeButtonPressed();
}
