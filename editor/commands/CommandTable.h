#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kd::commands
{
// The program's 30 commands: 0x4B44 and a number from the table.
enum : juce::CommandID
{
    about = 0x4B440001, checkForUpdates, settings, newSession, openSession, save, saveAs, revert, importAudio,
    bounceFile, undo, redo, cut, copy, paste, selectAll, minimize, bringAllToFront, sessions, bounceWindow,
    quickKeys, manual, sendReport, size100, size90, size75, size60, lowLatency,
    autoChase = 0x4B44001E, autoZero
};

// What the enable and tick rules read, gathered when the command manager asks.
struct State
{
    bool named = false;       // a session shell with a session name
    bool fileSaved = false;   // named, and its session file exists as a file
    bool audioLoaded = false;
    bool bouncing = false;
    bool pageEditing = false; // a page text field has the focus
    bool canUndo = false, canRedo = false;
    int windowPct = 100;
    bool live = false, autochase = false, autozero = false; // each above 0.5
};

// The 30 ids in ascending order.
void allCommands (juce::Array<juce::CommandID>& ids);

// Text, category, default key and the disabled and ticked flags; false (info untouched) for an id
// outside the table.
bool fillInfo (juce::CommandID id, const State& state, juce::ApplicationCommandInfo& info);

// The menus: "KELDRA" (Linux has no application menu, so its items come first), "File", "Edit",
// "Window", "Help". In a menu's items, 0 is a separator.
juce::StringArray menuNames();
juce::Array<juce::CommandID> menuItems (int menuIndex);

// The parameter a toggle flips, or none.
const char* toggledParameter (juce::CommandID id);

// The window percentage a size command sets, or 0.
int sizePercent (juce::CommandID id);
} // namespace kd::commands
