#include "ChainProcessor.h"

#include "FactoryPresets.h"
#include "common/FiniteNumber.h"
#include "RigTree.h"
#include "StateChunk.h"
#include "common/RegularFile.h"
#include "common/UntrustedXml.h"
#include "common/Version.h"

#include <algorithm>

namespace
{
const juce::Identifier kLearnedCC { "learnedCC" };
const juce::Identifier kVersion { "kdVersion" };

// Our presets are a few kilobytes; a file far larger is not one of them.
constexpr juce::int64 kMaxPresetFileBytes = 1 << 20;

// A controller number 0..127, or -1 for none (also for anything that is not such a number).
int controllerFrom (const juce::var& value)
{
    const auto number = kd::finiteNumber (value);
    if (! number || *number < 0.0 || *number > 127.0)
        return -1;
    return (int) *number;
}

juce::ValueTree rigTreeFrom (const std::unique_ptr<juce::XmlElement>& xml)
{
    if (xml == nullptr)
        return {};
    auto tree = juce::ValueTree::fromXml (*xml);
    return kd::rigtree::isRig (tree) ? tree : juce::ValueTree();
}
} // namespace

void ChainProcessor::applyRig (const std::function<void()>& change)
{
    const std::scoped_lock lock (messageLock);
    bulkApply = true;
    for (auto* p : getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());
    change();
    bulkApply = false;
    // A listener call on another thread may have slipped past the mark.
    autoChaseWanted = false;
    autoChaseRequest = false;
    autoZeroRequest = false;
}

void ChainProcessor::replaceParamState (juce::ValueTree tree)
{
    kd::rigtree::completeParams (tree, *this);
    apvts.replaceState (tree);
}

void ChainProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const std::scoped_lock lock (messageLock);
    auto state = apvts.copyState();
    if (! state.isValid())
        return;
    state.setProperty (kLearnedCC, learnedCC.load(), nullptr);
    state.setProperty (kVersion, kd::kVersionText, nullptr);
    state.appendChild (presetBaseTree(), nullptr);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void ChainProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const std::scoped_lock lock (messageLock);
    auto tree = rigTreeFrom (kd::readStateChunk (data, sizeInBytes));
    if (! tree.isValid())
        return;

    learnedCC = controllerFrom (tree.getProperty (kLearnedCC, -1));
    const auto base = kd::rigtree::takePresetBase (tree);
    applyRig ([&] { replaceParamState (tree); });
    restorePresetBase (base);
}

juce::String ChainProcessor::paramStateXml()
{
    const std::scoped_lock lock (messageLock);
    auto state = apvts.copyState();
    if (! state.isValid())
        return {};
    state.appendChild (presetBaseTree(), nullptr);
    const auto xml = state.createXml();
    return xml != nullptr ? xml->toString() : juce::String();
}

bool ChainProcessor::applyParamStateXml (const juce::String& text)
{
    const std::scoped_lock lock (messageLock);
    auto tree = rigTreeFrom (kd::parseUntrustedXml (text));
    if (! tree.isValid())
        return false;

    const auto base = kd::rigtree::takePresetBase (tree);
    applyRig ([&] { replaceParamState (tree); });
    restorePresetBase (base);
    return true;
}

void ChainProcessor::resetParamsToDefault()
{
    const std::scoped_lock lock (messageLock);
    applyRig ([this] { kd::applyFactoryPreset (apvts, kd::kFactory[0]); });
    capturePresetBase ("* Default", false);
}

bool ChainProcessor::loadPreset (const juce::String& name)
{
    const std::scoped_lock lock (messageLock);
    std::function<void()> apply;
    if (name.startsWith ("* "))
    {
        const auto factory = std::find_if (kd::kFactory.begin(), kd::kFactory.end(),
                                           [&] (const auto& p) { return name.substring (2) == p.name; });
        if (factory == kd::kFactory.end())
            return false;
        apply = [this, factory] { kd::applyFactoryPreset (apvts, *factory); };
    }
    else
    {
        const auto file = presetDirRef().getChildFile (presetFileName (name) + ".kdpreset");
        const auto read = kd::readRegularFile (file, kMaxPresetFileBytes);
        if (! read.ok())
            return false;
        auto tree = rigTreeFrom (kd::parseUntrustedXml (read.text()));
        if (! tree.isValid())
            return false;
        kd::rigtree::takePresetBase (tree); // a preset's base is captured below, not read
        apply = [this, tree] { replaceParamState (tree); };
    }

    // No preset changes LIVE or the two automatic switches.
    const char* kept[] = { kd::paramid::live, kd::paramid::autochase, kd::paramid::autozero };
    float keptValues[std::size (kept)] {};
    for (size_t i = 0; i < std::size (kept); ++i)
        if (auto* p = apvts.getParameter (kept[i]))
            keptValues[i] = p->getValue();

    applyRig ([&] {
        apply();
        for (size_t i = 0; i < std::size (kept); ++i)
            if (auto* p = apvts.getParameter (kept[i]))
                p->setValueNotifyingHost (keptValues[i]);
    });
    capturePresetBase (name, false);
    return true;
}
