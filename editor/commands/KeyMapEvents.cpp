/*
 * Connects the page's key-map events to the app's command manager and its stored transport key
 * map. pushKeymap sends one kdKeymap event that carries the stored map, one row per menu command,
 * and in the app the Quit item's id. Each set, reset and import handler changes the key mappings
 * or the stored map, and then most of them push again so the page sees the result. The handlers
 * for setting a map and for export do not push. A null command manager means the plug-in: there
 * are no menu rows, no quit id, and nothing is stored.
 */
#include "KeyMapEvents.h"

#include "KDMenuBar.h"
#include "KeyNames.h"
#include "common/CheckedWrite.h"
#include "common/Log.h"
#include "common/RegularFile.h"
#include "common/UntrustedJson.h"
#include "common/UserFolders.h"

namespace kd
{
KeyMapEvents::KeyMapEvents (juce::ApplicationCommandManager* commands, EditorServices& servicesToUse, Hooks hooksToUse)
    : commandManager (commands), services (servicesToUse), hooks (std::move (hooksToUse))
{
}

// Builds the rows in the command manager's index order, and returns an empty array in the plug-in.
// Each row carries the command's id, its short name, its category as "menu", and the page form of
// its first key press.
juce::Array<juce::var> KeyMapEvents::menuRows() const
{
    juce::Array<juce::var> rows;
    if (commandManager == nullptr)
        return rows;

    // Registration follows the target's getAllCommands, so this is its order.
    for (int i = 0; i < commandManager->getNumCommands(); ++i)
    {
        const auto& info = *commandManager->getCommandForIndex (i);
        const auto id = info.commandID;
        const auto presses = commandManager->getKeyMappings()->getKeyPressesAssignedToCommand (id);

        auto* row = new juce::DynamicObject();
        row->setProperty ("id", static_cast<int> (id));
        row->setProperty ("name", info.shortName);
        row->setProperty ("menu", info.categoryName);
        // Only the first assigned press reaches the page. A command with no press, or whose press
        // has no page name (comboOf returns void), gets a void combo.
        row->setProperty ("combo", presses.isEmpty() ? juce::var() : keys::comboOf (presses.getReference (0)));
        rows.add (juce::var (row));
    }
    return rows;
}

bool KeyMapEvents::isKeyMap (const juce::String& text)
{
    // An array counts as an object to juce::var: ask for the object itself.
    return parseUntrustedJson (text, maxDepth, static_cast<size_t> (maxFileBytes)).getDynamicObject() != nullptr;
}

void KeyMapEvents::pushKeymap()
{
    // In the plug-in, or when the app gives no storedMap hook, stored is an empty string, so the
    // page receives "" and uses its defaults.
    auto stored = commandManager != nullptr && hooks.storedMap ? hooks.storedMap() : juce::String();
    // A stored map that is no key map stays in the file; the page gets its defaults.
    if (stored.isNotEmpty() && ! isKeyMap (stored))
    {
        // The exchange returns the old flag and sets it, so the refusal is logged on the first bad
        // push only and not on every later refresh.
        if (! std::exchange (storedMapRefused, true))
            Log::get().write ("EVENT  stored key map refused - not a key map; the default keys are in use");
        stored = {};
    }
    auto* o = new juce::DynamicObject();
    o->setProperty ("json", stored);
    o->setProperty ("menu", juce::var (menuRows()));
    // The quit property is set only in the app, because the plug-in has no menu bar.
    if (commandManager != nullptr)
        o->setProperty ("quit", KDMenuBar::quitItemId);
    hooks.send ("kdKeymap", juce::var (o));
}

void KeyMapEvents::onKeymapSet (const PagePayload& p)
{
    // The page's map is validated before it is stored. An invalid one is dropped without a reply,
    // and nothing is pushed back.
    if (commandManager != nullptr && hooks.storeMap && isKeyMap (p.text ("json")))
        hooks.storeMap (p.text ("json"));
}

void KeyMapEvents::onMenuKeySet (const PagePayload& p)
{
    if (commandManager != nullptr)
    {
        const auto id = static_cast<juce::CommandID> (p.integer ("id"));
        auto& mappings = *commandManager->getKeyMappings();
        // All presses are cleared first, so the command ends with at most the one press sent. A
        // combo that names no key leaves the command with no key, and that is how a menu key is
        // removed.
        mappings.clearAllKeyPresses (id);
        if (const auto press = keys::pressOf (p.object ("combo")); press.isValid())
            mappings.addKeyPress (id, press);
        if (hooks.menuKeysChanged)
            hooks.menuKeysChanged();
    }
    // The push runs in the plug-in too, so the page always gets the current rows back, even when
    // nothing changed.
    pushKeymap();
}

void KeyMapEvents::onMenuKeyReset (const PagePayload&)
{
    if (commandManager != nullptr)
    {
        commandManager->getKeyMappings()->resetToDefaultMappings();
        if (hooks.menuKeysChanged)
            hooks.menuKeysChanged();
    }
    pushKeymap();
}

bool KeyMapEvents::writeMapFile (const juce::File& file, const juce::String& json)
{
    // Line endings are normalised in three steps. CR LF becomes LF, a lone CR becomes LF, and then
    // every LF becomes CR LF. For example, "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n". Without the
    // first step, "\r\n" would turn into "\r\r\n".
    return writeTextChecked (file, json.replace ("\r\n", "\n").replace ("\r", "\n").replace ("\n", "\r\n")).ok;
}

void KeyMapEvents::onKeymapExport (const PagePayload& p)
{
    EditorServices::FileRequest request;
    request.title = "Export key map";
    request.start = folders::desktop().getChildFile ("KELDRA keys.kdkeys");
    request.patterns = "*.kdkeys";
    request.saving = true;
    // The JSON is copied into the callback when the request is made. The callback does not use
    // this object, so the write still happens if the chooser answers after this object is gone. An
    // empty File means the chooser was cancelled.
    services.chooseFile (request, [json = p.text ("json")] (const juce::File& chosen)
    {
        // Export failures are silent: the page has no word for them.
        if (chosen != juce::File())
            writeMapFile (chosen, json);
    });
}

void KeyMapEvents::onKeymapImport (const PagePayload&)
{
    EditorServices::FileRequest request;
    request.title = "Import key map";
    request.start = folders::desktop();
    request.patterns = "*.kdkeys;*.json";
    // The weak reference turns an answer that arrives after this object is destroyed into nothing.
    // A cancelled choice or a missing file is also ignored.
    services.chooseFile (request, [self = juce::WeakReference<KeyMapEvents> (this)] (const juce::File& chosen)
    {
        if (self != nullptr && chosen != juce::File() && chosen.existsAsFile())
            self->importFrom (chosen);
    });
}

void KeyMapEvents::importFrom (const juce::File& file)
{
    // Size first: a huge file is never read whole. Depth is checked before the parser recurses.
    const auto read = readRegularFile (file, maxFileBytes);
    const auto text = read.text();
    // A read that fails and a text that is not a JSON object both get the same refusal, and the
    // stored map is left untouched.
    if (! read.ok() || ! isKeyMap (text))
        return refuse (file);

    if (commandManager != nullptr && hooks.storeMap)
        hooks.storeMap (text);
    pushKeymap();
}

void KeyMapEvents::refuse (const juce::File& file)
{
    Log::get().write ("EVENT  key map refused - not a key map: " + file.getFileName());
    EditorServices::MessageBox box;
    box.icon = juce::MessageBoxIconType::WarningIcon;
    box.title = "Import Key Map";
    box.text = "\"" + file.getFileName() + "\" is not a KELDRA key map.\n\nYour keys have not been changed.";
    box.buttons.add ("OK");
    // The box has only an OK button and no answer callback, so the import ends here.
    services.showMessageBox (box, {});
}
} // namespace kd
