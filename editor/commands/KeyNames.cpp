/*
 * Converts between JUCE key presses and the page's key names in both directions. nameOf and codeOf
 * map one key code to one name, using a fixed punctuation table, the ranges for digits and
 * letters, and a table of JUCE's own key codes. comboOf and pressOf build on them to turn a press
 * into the page's combination object and back. textOf reuses both to produce the short label shown
 * for a press. A code or name outside these sets gives an empty name or 0, and callers treat that
 * as "no key".
 */
#include "KeyNames.h"

#include <array>
#include <utility>

namespace kd::keys
{
namespace
{
    // The punctuation and white-space keys: their codes are the characters themselves.
    constexpr std::array<std::pair<const char*, int>, 14> table { {
        { "Space", 32 }, { "Enter", 13 }, { "Tab", 9 }, { "Comma", 44 }, { "Period", 46 }, { "Slash", 47 },
        { "Semicolon", 59 }, { "Quote", 39 }, { "BracketLeft", 91 }, { "BracketRight", 93 }, { "Backslash", 92 },
        { "Minus", 45 }, { "Equal", 61 }, { "Backquote", 96 },
    } };

    // The function and movement keys have no character: JUCE's own codes.
    const std::array<std::pair<const char*, int>, 20>& namedKeys()
    {
        // The function-local static builds the table once. Its order matters: the four arrows come
        // at indices 0 to 3, so F1 sits at index 4, and codeOf depends on that.
        static const std::array<std::pair<const char*, int>, 20> keys { {
            { "ArrowUp", juce::KeyPress::upKey }, { "ArrowDown", juce::KeyPress::downKey },
            { "ArrowLeft", juce::KeyPress::leftKey }, { "ArrowRight", juce::KeyPress::rightKey },
            { "F1", juce::KeyPress::F1Key }, { "F2", juce::KeyPress::F2Key }, { "F3", juce::KeyPress::F3Key },
            { "F4", juce::KeyPress::F4Key }, { "F5", juce::KeyPress::F5Key }, { "F6", juce::KeyPress::F6Key },
            { "F7", juce::KeyPress::F7Key }, { "F8", juce::KeyPress::F8Key }, { "F9", juce::KeyPress::F9Key },
            { "F10", juce::KeyPress::F10Key }, { "F11", juce::KeyPress::F11Key }, { "F12", juce::KeyPress::F12Key },
            { "Home", juce::KeyPress::homeKey }, { "End", juce::KeyPress::endKey },
            { "PageUp", juce::KeyPress::pageUpKey }, { "PageDown", juce::KeyPress::pageDownKey },
        } };
        return keys;
    }

    // Only a real boolean true counts. A missing property, a number 1 or the string "true" all
    // read as false.
    bool flag (const juce::var& combo, const char* name)
    {
        const auto& v = combo[name];
        return v.isBool() && static_cast<bool> (v);
    }
} // namespace

// The punctuation table is searched first, then digits and letters, then the named keys. A
// lowercase code is mapped to the uppercase name, so 'l' and 'L' both give "KeyL".
juce::String nameOf (int keyCode)
{
    for (const auto& [name, code] : table)
        if (keyCode == code)
            return name;
    if (keyCode >= '0' && keyCode <= '9')
        return "Digit" + juce::String::charToString (static_cast<juce::juce_wchar> (keyCode));
    if (keyCode >= 'A' && keyCode <= 'Z')
        return "Key" + juce::String::charToString (static_cast<juce::juce_wchar> (keyCode));
    if (keyCode >= 'a' && keyCode <= 'z')
        return "Key" + juce::String::charToString (static_cast<juce::juce_wchar> (keyCode - 'a' + 'A'));
    for (const auto& [name, code] : namedKeys())
        if (keyCode == code)
            return name;
    return {};
}

int codeOf (const juce::String& name)
{
    // The key code is taken straight from the name's last character. For example, "KeyL" gives 'L'
    // and "Digit4" gives '4'.
    if (name.length() == 4 && name.startsWith ("Key"))
        return static_cast<int> (name[3]);
    if (name.length() == 6 && name.startsWith ("Digit"))
        return static_cast<int> (name[5]);
    // Any name of up to three characters that starts with "F" is settled here and never reaches
    // the tables below. "F", "Fx" and "F13" all give 0.
    if (name.length() <= 3 && name.startsWith ("F"))
    {
        const auto number = name.substring (1);
        if (number.isNotEmpty() && number.containsOnly ("0123456789"))
            if (const int n = number.getIntValue(); n >= 1 && n <= 12)
                return namedKeys()[static_cast<size_t> (3 + n)].second;
        return 0;
    }
    for (const auto& [keyName, code] : namedKeys())
        if (name == keyName)
            return code;
    for (const auto& [keyName, code] : table)
        if (name == keyName)
            return code;
    return 0;
}

// meta is always false. The press's Ctrl, Alt and Shift states are copied as they are.
juce::var comboOf (const juce::KeyPress& press)
{
    const auto name = nameOf (press.getKeyCode());
    if (name.isEmpty())
        return {};
    const auto mods = press.getModifiers();
    auto* o = new juce::DynamicObject();
    o->setProperty ("code", name);
    o->setProperty ("meta", false);
    o->setProperty ("ctrl", mods.isCtrlDown());
    o->setProperty ("alt", mods.isAltDown());
    o->setProperty ("shift", mods.isShiftDown());
    return juce::var (o);
}

// The code must be a string that codeOf knows, or the result is the default, invalid press. Either
// meta or ctrl sets JUCE's ctrl modifier, and the character argument is 0.
juce::KeyPress pressOf (const juce::var& combo)
{
    if (! combo.isObject())
        return {};
    const auto& code = combo["code"];
    const int keyCode = code.isString() ? codeOf (code.toString()) : 0;
    if (keyCode == 0)
        return {};
    int mods = 0;
    if (flag (combo, "meta") || flag (combo, "ctrl"))
        mods |= juce::ModifierKeys::ctrlModifier;
    if (flag (combo, "alt"))
        mods |= juce::ModifierKeys::altModifier;
    if (flag (combo, "shift"))
        mods |= juce::ModifierKeys::shiftModifier;
    return juce::KeyPress (keyCode, juce::ModifierKeys (mods), 0);
}

juce::String textOf (const juce::KeyPress& press)
{
    auto key = nameOf (press.getKeyCode());
    if (key.isEmpty())
        return {};
    // Shortens the key name for display. "KeyK" becomes "K", "Enter" becomes "Return", "ArrowLeft"
    // becomes "Left" and "PageUp" becomes "Page Up". A name whose code is a printable character
    // above space is shown as that character, so "Slash" becomes "/". "Space" (code 32) and "Tab"
    // keep their names.
    if (key.startsWith ("Key") || key.startsWith ("Digit"))
        key = key.getLastCharacters (1);
    else if (key == "Enter")
        key = "Return";
    else if (key.startsWith ("Arrow"))
        key = key.substring (5);
    else if (key.startsWith ("Page"))
        key = "Page " + key.substring (4);
    else if (const int code = codeOf (key); code > ' ' && code < 127)
        key = juce::String::charToString (static_cast<juce::juce_wchar> (code));

    const auto mods = press.getModifiers();
    juce::String text;
    // Modifiers are written in a fixed order, Ctrl, Alt, Shift. For example, Ctrl and Shift with
    // "Slash" gives "Ctrl+Shift+/".
    if (mods.isCtrlDown())
        text << "Ctrl+";
    if (mods.isAltDown())
        text << "Alt+";
    if (mods.isShiftDown())
        text << "Shift+";
    return text + key;
}
} // namespace kd::keys
