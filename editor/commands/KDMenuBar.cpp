#include "KDMenuBar.h"

#include "CommandTable.h"
#include "KeyNames.h"

KDMenuBar::KDMenuBar (juce::ApplicationCommandManager& commandManager) : commands (commandManager)
{
    setApplicationCommandManagerToWatch (&commands);
}

KDMenuBar::~KDMenuBar() { setApplicationCommandManagerToWatch (nullptr); }

void KDMenuBar::menuBarActivated (bool isActive)
{
    if (onOpenChanged)
        onOpenChanged (isActive);
}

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
    // JUCE would write "ctrl + S": the keys read as the page shows them.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (item.commandManager == nullptr)
            continue;
        const auto presses = commands.getKeyMappings()->getKeyPressesAssignedToCommand (item.itemID);
        if (! presses.isEmpty())
            item.shortcutKeyDescription = kd::keys::textOf (presses.getFirst());
    }
    if (topLevelMenuIndex == 0)
    {
        menu.addSeparator();
        juce::PopupMenu::Item quit ("Quit KELDRA");
        quit.itemID = quitItemId;
        quit.shortcutKeyDescription = kd::keys::textOf (juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0));
        quit.action = [] { KDMenuBar::quit(); };
        menu.addItem (std::move (quit));
    }
    return menu;
}

void KDMenuBar::quit()
{
    const auto ask = []
    {
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();
    };
    // Its key comes through the page, also while a menu is open: the menu is closed first, as the
    // window's close does, so that it stands neither beside the question nor after it. The
    // question waits for the menu's own closing to be handled: opened before that, it was at times
    // left without the keyboard, and Escape went elsewhere.
    if (juce::PopupMenu::dismissAllActiveMenus())
        juce::MessageManager::callAsync (ask);
    else
        ask();
}
