/*
 * Checks a parameter tree's type, strips its preset-base children, and brings its PARAM children
 * in line with the processor's ranged parameters, filling missing or non-numeric values from their
 * defaults.
 */
#include "RigTree.h"

#include "common/FiniteNumber.h"

namespace kd::rigtree
{
namespace
{
    const juce::Identifier kRigType { "KELDRA" };
    const juce::Identifier kPresetBaseType { "KDPRESETBASE" };
    const juce::Identifier kParam { "PARAM" };
    const juce::Identifier kId { "id" };
    const juce::Identifier kValue { "value" };
} // namespace

bool isRig (const juce::ValueTree& tree) { return tree.isValid() && tree.hasType (kRigType); }

juce::ValueTree takePresetBase (juce::ValueTree& tree)
{
    auto first = tree.getChildWithName (kPresetBaseType);
    for (auto base = first; base.isValid(); base = tree.getChildWithName (kPresetBaseType))
        tree.removeChild (base, nullptr);
    // The removed child is still a valid tree, which the caller keeps.
    return first;
}

void completeParams (juce::ValueTree& tree, const juce::AudioProcessor& processor)
{
    // Default real values by paramID; parameters that are not ranged get no entry and are not
    // completed.
    std::map<juce::String, float> defaults;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            defaults[ranged->paramID] = ranged->convertFrom0to1 (ranged->getDefaultValue());

    std::set<juce::String> seen;
    // Walking backwards lets removeChild(i) drop a child without shifting any index still to
    // visit.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        if (! child.hasType (kParam))
            continue;
        const auto id = child.getProperty (kId).toString();
        const auto known = defaults.find (id);
        // Only known ids count as present; an unknown id with a finite value is kept as it is.
        if (known != defaults.end())
            seen.insert (id);
        if (const auto number = finiteNumber (child.getProperty (kValue)))
            child.setProperty (kValue, *number, nullptr);
        else if (known != defaults.end())
            child.setProperty (kValue, known->second, nullptr);
        else
            tree.removeChild (i, nullptr);
    }

    // Missing parameters are appended at the end, in the map's id order.
    for (const auto& [id, value] : defaults)
        if (! seen.contains (id))
            tree.appendChild (juce::ValueTree (kParam, { { kId, id }, { kValue, value } }), nullptr);
}
} // namespace kd::rigtree
