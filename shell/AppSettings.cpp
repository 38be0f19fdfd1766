#include "AppSettings.h"

#include "AppHolder.h"
#include "common/FiniteNumber.h"
#include "common/UntrustedXml.h"

namespace kd::app
{
namespace
{
    constexpr const char* autosaveKey = "kdAutosaveSec";
    constexpr const char* backupKey = "kdBackupKeep";
    constexpr const char* menuKeysKey = "kdMenuKeys";
    constexpr const char* keymapKey = "kdKeymap";

    int readClamped (const juce::PropertySet& s, const char* key, int fallback, int lo, int hi)
    {
        const auto number = finiteNumber (s.getValue (key));
        return number ? (int) juce::jlimit ((double) lo, (double) hi, *number) : fallback;
    }

    void store (const char* key, const juce::var& value)
    {
        if (auto* s = settings())
        {
            s->setValue (key, value);
            saveSettingsIfNeeded (key);
        }
    }
} // namespace

SessionKeeping readSessionKeeping()
{
    SessionKeeping values;
    if (const auto* s = settings())
    {
        values.autosaveSec = readClamped (*s, autosaveKey, values.autosaveSec, 60, 1800);
        values.backupKeep = readClamped (*s, backupKey, values.backupKeep, 1, 999);
    }
    return values;
}

void storeSessionKeeping (SessionKeeping values)
{
    if (auto* s = settings())
    {
        s->setValue (autosaveKey, values.autosaveSec);
        s->setValue (backupKey, values.backupKeep);
        saveSettingsIfNeeded (juce::String (autosaveKey) + ", " + backupKey);
    }
}

bool restoreMenuKeys (juce::KeyPressMappingSet& mappings)
{
    const auto* s = settings();
    if (s == nullptr)
        return false;
    // The text comes from disk: the guarded reader sees it before the framework's parser does.
    auto xml = parseUntrustedXml (s->getValue (menuKeysKey));
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("KEYMAPPINGS"))
        return false;
    xml->setTagName ("KEYMAPPINGS"); // the framework compares the name exactly
    return mappings.restoreFromXml (*xml);
}

void storeMenuKeys (const juce::KeyPressMappingSet& mappings)
{
    if (settings() != nullptr)
        store (menuKeysKey, mappings.createXml (true)->toString());
}

juce::String storedKeymap()
{
    const auto* s = settings();
    return s != nullptr ? s->getValue (keymapKey) : juce::String();
}

void kdStandaloneSetKeymap (const juce::String& json) { store (keymapKey, json); }
} // namespace kd::app
