#include "AppWindow.h"

#include "editor/CloseGuard.h"

AppWindow::AppWindow (const juce::String& title, std::unique_ptr<juce::StandalonePluginHolder> holder)
    : StandaloneFilterWindow (title,
                              juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                              std::move (holder))
{
}

void AppWindow::closeButtonPressed()
{
    if (! KDCloseGuard::ask())
        StandaloneFilterWindow::closeButtonPressed();
}
