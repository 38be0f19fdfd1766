/*
 * Holds the fixed table of the editor's commands and the rules around it: each row gives a text, a
 * menu category and a default key; fillInfo looks a row up and adds enabled and ticked flags
 * computed from a State snapshot; the menu, toggle and size lookups map ids to the menu layout, to
 * parameters and to window percentages.
 */
#include "CommandTable.h"

#include "processor/ParameterTable.h"

#include <array>

namespace kd::commands
{
namespace
{
    struct Row
    {
        juce::CommandID id;
        const char* text; // UTF-8
        const char* category;
        int key = 0;      // 0: no default key
        int mods = 0;
    };

    constexpr int ctrl = juce::ModifierKeys::commandModifier; // Ctrl on Linux
    constexpr int shift = juce::ModifierKeys::shiftModifier;
    constexpr int alt = juce::ModifierKeys::altModifier;

    // Row order follows the enum, and allCommands returns it as is; keys are lower-case
    // characters, and a row left without key and mods gets no default keypress.
    const std::array<Row, 30> rows { {
        { about, "About KELDRA", "KELDRA" },
        { checkForUpdates, "Check for Updates\xe2\x80\xa6", "KELDRA" },
        { settings, "Settings\xe2\x80\xa6", "KELDRA", ',', ctrl },
        { newSession, "New Session", "File", 'n', ctrl },
        { openSession, "Open Session\xe2\x80\xa6", "File", 'o', ctrl },
        { save, "Save", "File", 's', ctrl },
        { saveAs, "Save As\xe2\x80\xa6", "File", 's', ctrl | shift },
        { revert, "Revert to Saved", "File" },
        { importAudio, "Import Audio\xe2\x80\xa6", "File", 'i', ctrl },
        { bounceFile, "Bounce", "File", 'b', ctrl | alt },
        { undo, "Undo", "Edit", 'z', ctrl },
        { redo, "Redo", "Edit", 'z', ctrl | shift },
        { cut, "Cut", "Edit", 'x', ctrl },
        { copy, "Copy", "Edit", 'c', ctrl },
        { paste, "Paste", "Edit", 'v', ctrl },
        { selectAll, "Select All", "Edit", 'a', ctrl },
        { minimize, "Minimize", "Window", 'm', ctrl },
        { bringAllToFront, "Bring All to Front", "Window" },
        { sessions, "Sessions", "Window" },
        { bounceWindow, "Bounce", "Window" },
        { quickKeys, "Quick Keys", "Window", 'k', juce::ModifierKeys::ctrlModifier | shift },
        { manual, "KELDRA Manual", "Help" },
        { sendReport, "Send Report", "Help" },
        { size100, "100 %", "Window" },
        { size90, "90 %", "Window" },
        { size75, "75 %", "Window" },
        { size60, "60 %", "Window" },
        { lowLatency, "Low Latency Mode (20 ms)", "KELDRA" },
        { autoChase, "Auto ZERO CHASE", "KELDRA" },
        { autoZero, "Zero On VARI-SPEED", "KELDRA" },
    } };

    // A linear scan of the 30 rows; nullptr for an unknown id, which fillInfo turns into false.
    const Row* find (juce::CommandID id)
    {
        for (const auto& r : rows)
            if (r.id == id)
                return &r;
        return nullptr;
    }

    // While a page field has the focus, Undo and Redo stay enabled whatever the history says,
    // because perform then leaves them to the field. Import needs a name and no bounce; both
    // Bounce items need loaded audio and no bounce.
    bool disabled (juce::CommandID id, const State& s)
    {
        switch (id)
        {
            case newSession: case openSession: return s.bouncing;
            case save: case saveAs: return ! s.named;
            case revert: return ! s.fileSaved;
            case importAudio: return s.bouncing || ! s.named;
            case bounceFile: case bounceWindow: return s.bouncing || ! s.audioLoaded;
            case undo: return ! s.pageEditing && ! s.canUndo;
            case redo: return ! s.pageEditing && ! s.canRedo;
            default: return false;
        }
    }

    bool ticked (juce::CommandID id, const State& s)
    {
        // Size items tick only on an exact match: windowPct 75 ticks the 75 % item alone, while 80
        // ticks none of the four.
        if (const int pct = sizePercent (id); pct != 0)
            return s.windowPct == pct;
        switch (id)
        {
            case lowLatency: return s.live;
            case autoChase: return s.autochase;
            case autoZero: return s.autozero;
            default: return false;
        }
    }
} // namespace

void allCommands (juce::Array<juce::CommandID>& ids)
{
    // Cleared first, so the caller's array ends up holding only the table's ids.
    ids.clearQuick();
    for (const auto& r : rows)
        ids.add (r.id);
}

bool fillInfo (juce::CommandID id, const State& state, juce::ApplicationCommandInfo& info)
{
    const auto* r = find (id);
    if (r == nullptr)
        return false;
    info.setInfo (juce::CharPointer_UTF8 (r->text), {}, r->category, 0);
    // Cleared before adding, so repeated calls on one info don't pile up keypresses.
    info.defaultKeypresses.clearQuick();
    if (r->key != 0)
        info.addDefaultKeypress (r->key, juce::ModifierKeys (r->mods));
    info.setActive (! disabled (id, state));
    info.setTicked (ticked (id, state));
    return true;
}

juce::StringArray menuNames() { return { "KELDRA", "File", "Edit", "Window", "Help" }; }

// Each menu lists its ids with 0 as a separator; together the five menus list every command once.
// An index outside 0 to 4 gives an empty menu.
juce::Array<juce::CommandID> menuItems (int menuIndex)
{
    switch (menuIndex)
    {
        case 0: return { about, checkForUpdates, 0, settings, 0, lowLatency, autoChase, autoZero };
        case 1: return { newSession, openSession, save, saveAs, revert, 0, importAudio, 0, bounceFile };
        case 2: return { undo, redo, 0, cut, copy, paste, selectAll };
        case 3: return { minimize, bringAllToFront, 0, sessions, bounceWindow, quickKeys, 0, size100, size90, size75, size60 };
        case 4: return { manual, sendReport };
        default: return {};
    }
}

// Only the three toggle commands map to a parameter; nullptr tells perform that the command is not
// a toggle.
const char* toggledParameter (juce::CommandID id)
{
    switch (id)
    {
        case lowLatency: return kd::paramid::live;
        case autoChase: return kd::paramid::autochase;
        case autoZero: return kd::paramid::autozero;
        default: return nullptr;
    }
}

// Also read by ticked, where 0 means the id is not a size command.
int sizePercent (juce::CommandID id)
{
    switch (id)
    {
        case size100: return 100;
        case size90: return 90;
        case size75: return 75;
        case size60: return 60;
        default: return 0;
    }
}
} // namespace kd::commands
