#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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
    void menuBarActivated (bool isActive) override;

    // Told when a menu of the bar opens and when the last one closes. The page holds X's focus
    // and takes the clicks, so it must hear of it to close the menu on Escape or a press.
    std::function<void (bool open)> onOpenChanged;

    // "Quit KELDRA" (Ctrl+Q), the last item of the first menu: the app's own quit, which asks
    // about unsaved changes first.
    static constexpr int quitItemId = 0x4B4400FF;

    // What the Quit item and its key (which comes through the page) run: the app's quit, through
    // the same close guard as the window's close button.
    static void quit();

private:
    juce::ApplicationCommandManager& commands;
};
