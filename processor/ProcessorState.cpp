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
const juce::Identifier kParam { "PARAM" };
const juce::Identifier kId { "id" };
const juce::Identifier kValue { "value" };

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

// Planned under messageLock and told after it: a host may hand each parameter call to a thread
// of its own and wait for it, while that thread waits for the lock in a state call. A host's
// restore and a change on the message thread may so be told at once; the rig plans keep the
// newer one whole.
void ChainProcessor::changeRig (const std::function<void (kd::HostCalls&)>& plan, const std::function<void()>& withRig)
{
    kd::HostCalls calls;
    std::uint64_t number = 0;
    {
        const std::scoped_lock lock (messageLock);
        // What a hand set off before the change would go on moving the rig it puts in place.
        endFades (calls);
        dropAutomaticRequests();
        plan (calls);
        number = rigPlans.open (calls);
        enterWholeRig();
        withRig();
    }
    rigPlans.tell (number, calls);
    leaveWholeRig();
}

void ChainProcessor::enterWholeRig() { ++bulkApplies; }

void ChainProcessor::leaveWholeRig()
{
    --bulkApplies;
    // A listener call on another thread may have slipped past the mark.
    dropAutomaticRequests();
}

void ChainProcessor::dropAutomaticRequests()
{
    autoChaseWanted = false;
    autoChaseRequest = false;
    autoZeroRequest = false;
}

void ChainProcessor::applyRig (const std::function<void (kd::HostCalls&)>& plan, const std::function<void()>& withRig)
{
    changeRig ([&] (kd::HostCalls& calls)
    {
        for (auto* p : getParameters())
            calls.setValue (*p, p->getDefaultValue());
        plan (calls);
    }, withRig);
}

// The tree's values are told after the lock; the tree itself becomes what the rig is saved in
// (its properties, its children and their order). The framework's own tree is left as it is:
// putting a tree in its place tells the host, from under the lock, every value that differs from
// the parameter's at that moment, and another thread may be moving any of them.
void ChainProcessor::planParamState (juce::ValueTree tree, kd::HostCalls& calls)
{
    kd::rigtree::completeParams (tree, *this);
    for (const auto& child : tree)
        if (auto* p = child.hasType (kParam) ? apvts.getParameter (child.getProperty (kId).toString()) : nullptr)
            calls.setValue (*p, p->convertTo0to1 ((float) child.getProperty (kValue)));
    paramTree = tree;
}

juce::ValueTree ChainProcessor::copyParamTree() const
{
    const std::scoped_lock lock (messageLock);
    auto tree = paramTree.createCopy();
    const auto values = rigPlans.heldValues();
    for (auto child : tree)
        if (auto* p = child.hasType (kParam) ? apvts.getParameter (child.getProperty (kId).toString()) : nullptr)
            child.setProperty (kValue, p->convertFrom0to1 (values[(size_t) p->getParameterIndex()]), nullptr);
    return tree;
}

void ChainProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const std::scoped_lock lock (messageLock);
    auto state = copyParamTree();
    state.setProperty (kLearnedCC, learnedCC.load(), nullptr);
    state.setProperty (kVersion, kd::kVersionText, nullptr);
    state.appendChild (presetBaseTree(), nullptr);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void ChainProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto tree = rigTreeFrom (kd::readStateChunk (data, sizeInBytes));
    if (! tree.isValid())
        return;

    const auto base = kd::rigtree::takePresetBase (tree);
    applyRig ([&] (kd::HostCalls& calls)
    {
        learnedCC = controllerFrom (tree.getProperty (kLearnedCC, -1));
        planParamState (tree, calls);
    }, [&] { restorePresetBase (base); });
}

juce::String ChainProcessor::paramStateXml()
{
    const std::scoped_lock lock (messageLock);
    auto state = copyParamTree();
    state.appendChild (presetBaseTree(), nullptr);
    const auto xml = state.createXml();
    return xml != nullptr ? xml->toString() : juce::String();
}

bool ChainProcessor::applyParamStateXml (const juce::String& text)
{
    auto tree = rigTreeFrom (kd::parseUntrustedXml (text));
    if (! tree.isValid())
        return false;

    const auto base = kd::rigtree::takePresetBase (tree);
    applyRig ([&] (kd::HostCalls& calls) { planParamState (tree, calls); }, [&] { restorePresetBase (base); });
    return true;
}

void ChainProcessor::resetParamsToDefault()
{
    applyRig ([this] (kd::HostCalls& calls) { kd::planFactoryPreset (apvts, kd::kFactory[0], calls); },
              [this] { capturePresetBase ("* Default", false); });
}

bool ChainProcessor::loadPreset (const juce::String& name)
{
    std::function<void (kd::HostCalls&)> plan;
    if (name.startsWith ("* "))
    {
        const auto factory = std::find_if (kd::kFactory.begin(), kd::kFactory.end(),
                                           [&] (const auto& p) { return name.substring (2) == p.name; });
        if (factory == kd::kFactory.end())
            return false;
        plan = [this, factory] (kd::HostCalls& calls) { kd::planFactoryPreset (apvts, *factory, calls); };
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
        plan = [this, tree] (kd::HostCalls& calls) { planParamState (tree, calls); };
    }

    applyRig ([&] (kd::HostCalls& calls)
    {
        plan (calls);
        // No preset changes LIVE or the two automatic switches: nothing has moved yet, and a rig
        // still being told brings its own.
        for (const auto* id : { kd::paramid::live, kd::paramid::autochase, kd::paramid::autozero })
            if (auto* p = apvts.getParameter (id))
                calls.setValue (*p, rigPlans.held (*p));
    }, [&] { capturePresetBase (name, false); });
    return true;
}
