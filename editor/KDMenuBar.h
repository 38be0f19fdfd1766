#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The app's menu bar: "KELDRA", "File", "Edit", "Window", "Help", every item a command of the
// editor's command manager, so texts, keys, enabled states and ticks come from the editor. It
// watches the manager, so the menus refresh when the commands' state changes.
class KDMenuBar final : public juce::MenuBarModel
{
public:
    explicit KDMenuBar (juce::ApplicationCommandManager& commandManager);
    ~KDMenuBar() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {} // command items go through the command manager

    // "Quit KELDRA" (Ctrl+Q), the last item of the first menu: the app's own quit, which asks
    // about unsaved changes first.
    static constexpr int quitItemId = 0x4B4400FF;

private:
    juce::ApplicationCommandManager& commands;
};
