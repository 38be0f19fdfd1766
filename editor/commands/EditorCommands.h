#pragma once

#include "CommandTable.h"
#include "editor/bridge/PageLink.h"
#include "editor/window/EditorServices.h"

#include <functional>
#include <map>

class ChainProcessor;

namespace kd
{
// Carries the 30 commands out. The toggles, the page panels, the About box and Save's choice live
// here; what belongs to other parts of the editor (session flows, Revert among them, the history,
// the window) arrives as actions keyed by command id. Message thread only.
class EditorCommands
{
public:
    struct Session
    {
        std::function<void()> saveInPlace;
        std::function<void()> askForName; // the Save As sheet, with no follow-up action
    };

    struct Hooks
    {
        std::function<commands::State()> state;
        std::function<void (PagePanel)> requestPanel;
        std::function<void()> pushInit;
        // App: menus and the key-map rows read the commands' state again. May be empty.
        std::function<void()> commandsChanged;
        Session session;
        // Actions of other parts of the editor, by command id; a missing one does nothing.
        std::map<juce::CommandID, std::function<void()>> actions;
    };

    EditorCommands (ChainProcessor& processor, EditorServices& services, Hooks hooks);

    void getAllCommands (juce::Array<juce::CommandID>& ids) const { commands::allCommands (ids); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) const;
    // False for an id outside the table.
    bool perform (juce::CommandID id);

    // The About box's text: name, version, maker and the addresses the build names.
    static juce::String aboutText (const juce::String& webAddress, const juce::String& supportAddress);

private:
    void toggle (const char* parameterId);
    void saveCommand();
    void aboutBox();

    ChainProcessor& processor;
    EditorServices& services;
    Hooks hooks;
};
} // namespace kd
