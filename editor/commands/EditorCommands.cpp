/*
 * Runs the editor's commands: getCommandInfo fills menu data from the state hook, and perform
 * dispatches by id to a parameter toggle, a page panel, the About box, Save's choice or an action
 * from the hooks map.
 */
#include "EditorCommands.h"

#include "common/Version.h"
#include "processor/ChainProcessor.h"

namespace kd
{
EditorCommands::EditorCommands (ChainProcessor& processorToUse, EditorServices& servicesToUse, Hooks hooksToUse)
    : processor (processorToUse), services (servicesToUse), hooks (std::move (hooksToUse))
{
}

void EditorCommands::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) const
{
    // With no state hook a default State applies, so Save, Save As, Revert, Import, both Bounce
    // items, Undo and Redo show disabled.
    commands::fillInfo (id, hooks.state ? hooks.state() : commands::State {}, info);
}

bool EditorCommands::perform (juce::CommandID id)
{
    // Only checks that the id is in the table; the enabled flags are not consulted here.
    juce::ApplicationCommandInfo probe (id);
    if (! commands::fillInfo (id, {}, probe))
        return false;

    using namespace commands;
    if (const auto* parameterId = toggledParameter (id))
    {
        toggle (parameterId);
        return true;
    }
    switch (id)
    {
        case about: aboutBox(); return true;
        case save: saveCommand(); return true;
        case sessions: hooks.requestPanel (PagePanel::sessions); return true;
        case bounceFile: case bounceWindow: hooks.requestPanel (PagePanel::print); return true;
        case quickKeys: hooks.requestPanel (PagePanel::keys); return true;
        default: break;
    }
    // Linux: a page text field does its own editing (its keys never reach us), and the menu bar
    // cannot reach the field, so the Edit items act on the rig only when no field is edited.
    const bool editAction = id == undo || id == redo || id == cut || id == copy || id == paste || id == selectAll;
    // Select All is always swallowed and the other Edit items only while a page field is edited;
    // swallowed or run, a known id returns true.
    if (editAction && (id == selectAll || (hooks.state && hooks.state().pageEditing)))
        return true;
    if (auto it = hooks.actions.find (id); it != hooks.actions.end() && it->second)
        it->second();
    return true;
}

void EditorCommands::toggle (const char* parameterId)
{
    auto* parameter = processor.apvts.getParameter (parameterId);
    if (parameter == nullptr)
        return;
    // The gesture brackets one change; a value above 0.5 goes to 0 and anything else to 1.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    parameter->endChangeGesture();
    // Menus and ticks are refreshed, then the page is pushed fresh values; a missing parameter
    // skips both.
    if (hooks.commandsChanged)
        hooks.commandsChanged();
    if (hooks.pushInit)
        hooks.pushInit();
}

void EditorCommands::saveCommand()
{
    const auto s = hooks.state ? hooks.state() : commands::State {};
    if (! s.named)
        return;
    // A named session whose file is gone (or never written) asks for a name instead of writing.
    if (! s.fileSaved)
    {
        if (hooks.session.askForName)
            hooks.session.askForName();
        return;
    }
    if (hooks.session.saveInPlace)
        hooks.session.saveInPlace();
}

juce::String EditorCommands::aboutText (const juce::String& webAddress, const juce::String& supportAddress)
{
    juce::StringArray lines { juce::String ("KELDRA ") + kVersionText, "Through-zero tape flanging", "by Ostrel" };
    // Empty addresses are left out, so with both empty the text is three lines.
    if (webAddress.isNotEmpty())
        lines.add (webAddress);
    if (supportAddress.isNotEmpty())
        lines.add ("Support: " + supportAddress);
    return lines.joinIntoString ("\n");
}

void EditorCommands::aboutBox()
{
    EditorServices::MessageBox box;
    box.title = "About KELDRA";
    box.text = aboutText (KELDRA_WEB_ADDRESS, KELDRA_SUPPORT_ADDRESS);
    box.buttons.add ("OK");
    services.showMessageBox (box, {});
}
} // namespace kd
