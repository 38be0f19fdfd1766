#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The app's own keys in the wrapper's settings file: how sessions are kept, the menu keys and the
// page's transport key map. Without a holder, or a holder without settings, nothing is read
// (the defaults stand) and nothing is written. Every write sets one key and saves the file when
// it changed. Message thread.
namespace kd::app
{
struct SessionKeeping
{
    int autosaveSec = 60; // 60..1800
    int backupKeep = 10;  // 1..999
};

// "kdAutosaveSec" and "kdBackupKeep", clamped; text that is not a number reads as the default.
SessionKeeping readSessionKeeping();
void storeSessionKeeping (SessionKeeping values);

// Restores the mappings from "kdMenuKeys" when it holds a key-mapping document; anything else
// leaves them as they are. True when restored.
bool restoreMenuKeys (juce::KeyPressMappingSet& mappings);

// Stores the mappings' differences from their defaults as "kdMenuKeys".
void storeMenuKeys (const juce::KeyPressMappingSet& mappings);

// The page's transport key map, "kdKeymap": kept and given back unchanged ("" when none).
juce::String storedKeymap();
void kdStandaloneSetKeymap (const juce::String& json);
} // namespace kd::app
