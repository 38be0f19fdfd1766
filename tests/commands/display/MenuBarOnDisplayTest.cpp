#include "editor/EditorRig.h"

#include "editor/commands/CommandTable.h"
#include "MessagePump.h"

using namespace editorrig;

namespace
{
bool tickedIn (KDMenuBar& bar, int menuIndex, const juce::String& text)
{
    const auto menu = bar.getMenuForIndex (menuIndex, {});
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().isTicked;
    ADD_FAILURE() << "no item " << text;
    return false;
}
} // namespace

// The app's editor in a real window: the menu bar goes onto it and comes off with the editor.
TEST (OnDisplayMenuBar, InstalledOnTheWindowItsTicksFollowAToggleAndItLeavesWithTheEditor)
{
    Rig rig (Deliverable::app, false);
    juce::DocumentWindow window ("KELDRA", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setUsingNativeTitleBar (true);
    rig.open();
    window.setContentNonOwned (rig.editor.get(), true);
    window.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return window.isShowing(); }, 20000));

    auto* bar = rig.editor->menuBarIfAny();
    ASSERT_NE (bar, nullptr);
    auto* shown = dynamic_cast<juce::MenuBarComponent*> (window.getMenuBarComponent());
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getModel(), bar);
    EXPECT_GT (shown->getHeight(), 0);
    EXPECT_TRUE (shown->isShowing());
    // The window's border, not the editor, makes room for the bar.
    EXPECT_EQ (rig.editor->getY(), window.getContentComponentBorder().getTop());
    EXPECT_GE (window.getContentComponentBorder().getTop(), shown->getHeight());

    EXPECT_FALSE (tickedIn (*bar, 0, "Low Latency Mode (20 ms)"));
    EXPECT_TRUE (rig.editor->commandManagerIfAny()->invokeDirectly (kd::commands::lowLatency, false));
    EXPECT_TRUE (pumpUntil ([&] { return tickedIn (*bar, 0, "Low Latency Mode (20 ms)"); }, 20000));

    // The page hears when a menu opens, and its kdMenuClose (a press or Escape in the page, which
    // holds X's focus) closes it.
    rig.sent.clear();
    shown->showMenu (3);
    ASSERT_TRUE (pumpUntil ([&] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 20000));
    EXPECT_TRUE (static_cast<bool> (rig.last ("kdMenuOpen")["open"]));
    rig.page ("kdMenuClose");
    EXPECT_TRUE (pumpUntil ([&] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 20000));
    EXPECT_TRUE (pumpUntil ([&] { return ! static_cast<bool> (rig.last ("kdMenuOpen")["open"]); }, 20000));
    EXPECT_EQ (rig.names(), juce::StringArray ({ "kdMenuOpen", "kdMenuOpen" }));

    window.clearContentComponent();
    rig.editor.reset();
    EXPECT_EQ (window.getMenuBarComponent(), nullptr);
}
