#pragma once

#include "editor/bridge/PagePayload.h"
#include "editor/window/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kd
{
// The key-map exchange with the page: the menu-key rows (the command manager's keys, app only),
// the page's transport key map, and that map's export to and import from a ".kdkeys" file.
// Message thread only.
class KeyMapEvents
{
public:
    struct Hooks
    {
        std::function<void (const juce::String& name, const juce::var& payload)> send;
        // The app's stored transport key map ("" when none or in the plug-in), and storing one.
        std::function<juce::String()> storedMap;
        std::function<void (const juce::String& json)> storeMap;
        // App: the menu keys changed; they are kept and the menu bar shows them again.
        std::function<void()> menuKeysChanged;
    };

    // `commands` is null in the plug-in, which has no command manager.
    KeyMapEvents (juce::ApplicationCommandManager* commands, EditorServices& services, Hooks hooks);

    // kdKeymap {json, menu}, and in the app quit: the id of the menu bar's Quit item, which the
    // page sends back for Ctrl+Q.
    void pushKeymap();

    void onKeymapGet (const PagePayload&) { pushKeymap(); }
    void onKeymapSet (const PagePayload& p);
    void onMenuKeySet (const PagePayload& p);
    void onMenuKeyReset (const PagePayload&);
    void onKeymapExport (const PagePayload& p);
    void onKeymapImport (const PagePayload&);

    // One row per command: {id, name, menu, combo}.
    juce::Array<juce::var> menuRows() const;

    // Writes the map's text through a temporary file: UTF-8 without a byte-order mark, CR LF.
    static bool writeMapFile (const juce::File& file, const juce::String& json);

    // A key map, from a file, the page or the app's settings, is taken only up to this size and
    // this nesting depth: a real one holds five keys in a few hundred bytes, and every map goes on
    // to the page.
    static constexpr juce::int64 maxFileBytes = 16 * 1024;
    static constexpr int maxDepth = 32;

    // The text is a JSON object within those bounds (an array is not a key map).
    static bool isKeyMap (const juce::String& text);

private:
    void importFrom (const juce::File& file);
    void refuse (const juce::File& file);

    juce::ApplicationCommandManager* commandManager;
    EditorServices& services;
    Hooks hooks;
    bool storedMapRefused = false; // logged once per editor

    JUCE_DECLARE_WEAK_REFERENCEABLE (KeyMapEvents)
};
} // namespace kd
