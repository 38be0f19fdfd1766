/*
 * Serves the preset bar. It lists factory names with a "* " prefix, then user files. It writes the
 * current parameter tree to a user file, and loads presets by name. A save names the current
 * history entry's base; a load records an undo step labelled from the preset name.
 */
#include "PresetEvents.h"

#include "common/CheckedWrite.h"
#include "processor/ChainProcessor.h"
#include "processor/FactoryPresets.h"

namespace kd
{
namespace
{
    juce::var nameOnly (const juce::String& name)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", name);
        return juce::var (o);
    }
} // namespace

PresetEvents::PresetEvents (ChainProcessor& processorToUse, Page pageToUse, History historyToUse)
    : processor (processorToUse), page (std::move (pageToUse)), history (std::move (historyToUse))
{
}

juce::StringArray PresetEvents::presetNames()
{
    juce::StringArray names;
    for (const auto& f : kFactory)
        names.add (juce::String ("* ") + f.name);
    for (const auto& entry : juce::RangedDirectoryIterator (ChainProcessor::presetDirRef(), false, "*.kdpreset",
                                                            juce::File::findFiles))
        names.add (entry.getFile().getFileNameWithoutExtension());
    return names;
}

void PresetEvents::pushPresets()
{
    juce::Array<juce::var> list;
    for (const auto& n : presetNames())
        list.add (n);
    auto* o = new juce::DynamicObject();
    o->setProperty ("json", juce::JSON::toString (juce::var (list)));
    page.send ("kdPresets", juce::var (o));
}

bool PresetEvents::writePreset (const juce::String& stem) const
{
    const auto folder = ChainProcessor::presetDirRef();
    if (! folder.createDirectory())
        return false;
    auto xml = processor.copyParamTree().createXml();
    if (xml == nullptr)
        return false;
    // Beside the target, then moved into place: a failed write keeps the old preset.
    return writeTextChecked (folder.getChildFile (stem + ".kdpreset"), xml->toString()).ok;
}

void PresetEvents::onSavePreset (const PagePayload& p)
{
    const auto name = p.text ("name");
    const auto stem = ChainProcessor::presetFileName (name);
    // A blank name, or one that yields no file stem, is refused the same way as a failed write;
    // only a written file becomes the preset base.
    if (name.trim().isNotEmpty() && stem.isNotEmpty() && writePreset (stem))
        processor.capturePresetBase (name, false);
    else
        page.send ("kdPresetSaveFailed", nameOnly (name));

    // The list, base and history name are pushed even after a failed save, so the page shows the
    // state as it stands.
    pushPresets();
    page.pushBase();
    if (history.nameCurrentBase)
        history.nameCurrentBase (processor.presetBaseCopy().name);
}

void PresetEvents::onLoadPreset (const PagePayload& p)
{
    const auto name = p.text ("name");
    // The rig stays as it was; the page says the preset could not be loaded.
    if (! processor.loadPreset (name))
        return page.send ("kdPresetLoadFailed", nameOnly (name));
    // Loading the factory Default also runs nullpoint(false) before the page is refreshed.
    if (name == "* Default")
        processor.nullpoint (false);
    page.pushInit();
    page.pushBase();
    if (history.record)
        history.record ("Preset: " + stepLabel (name), processor.presetBaseCopy().name);
}

// E.g. "* Default" gives "Default": any leading mix of '*' and spaces is dropped.
juce::String PresetEvents::stepLabel (const juce::String& presetName) { return presetName.trimCharactersAtStart ("* "); }
} // namespace kd
