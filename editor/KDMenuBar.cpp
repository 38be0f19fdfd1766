/*
 * Builds the menu bar from the command table. Each top-level index lists command IDs, with 0
 * standing for a separator, and the first menu ends with a quit item of its own.
 */
#include "KDMenuBar.h"

#include "CommandTable.h"

KDMenuBar::KDMenuBar (juce::ApplicationCommandManager& commandManager) : commands (commandManager)
{
    // Watching the manager makes the bar rebuild its menus when command states change. The
    // destructor stops watching before the reference can outlive the manager.
    setApplicationCommandManagerToWatch (&commands);
}

KDMenuBar::~KDMenuBar() { setApplicationCommandManagerToWatch (nullptr); }

juce::StringArray KDMenuBar::getMenuBarNames() { return kd::commands::menuNames(); }

juce::PopupMenu KDMenuBar::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    for (const auto id : kd::commands::menuItems (topLevelMenuIndex))
    {
        if (id == 0)
            menu.addSeparator();
        else
            menu.addCommandItem (&commands, id);
    }
    if (topLevelMenuIndex == 0)
    {
        menu.addSeparator();
        // The quit item runs its own action rather than a command: it asks the running
        // application, if there is one, to quit.
        juce::PopupMenu::Item quit ("Quit KELDRA");
        quit.itemID = quitItemId;
        quit.shortcutKeyDescription = juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0).getTextDescriptionWithIcons();
        quit.action = [] {
            if (auto* app = juce::JUCEApplication::getInstance())
                app->systemRequestedQuit();
        };
        menu.addItem (std::move (quit));
    }
    return menu;
}
