#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kd::keys
{
// The page names a key by its physical code as the web platform does ("KeyL", "Digit4", "F3",
// "ArrowUp", "Comma"). These translate a menu key press to that form and back. Linux has no
// command key apart from Ctrl: a press is reported as ctrl with meta false, and a combination
// with meta set is taken as Ctrl.

// The page's name of a key code; empty for a key it has no name for.
juce::String nameOf (int keyCode);

// The key code of a page name; 0 for a name that is not one of ours ("F13", "KeyAB").
int codeOf (const juce::String& name);

// {code, meta, ctrl, alt, shift}, or void when the key has no name.
juce::var comboOf (const juce::KeyPress& press);

// The key press of a combination; an invalid press when it names no key.
juce::KeyPress pressOf (const juce::var& combo);

// A key press as the desktop writes it and the page shows it: "Ctrl+Alt+Shift+K", "Alt+,",
// "Ctrl+Return", "Ctrl+Left", "F1". Empty for a key the page has no name for.
juce::String textOf (const juce::KeyPress& press);
} // namespace kd::keys
