/*
 * Builds the var objects sent to the page: parameter values keyed by id, with underscore-prefixed
 * extras after them.
 */
#include "RigPayloads.h"

#include "common/Version.h"

namespace kd
{
juce::var initPayload (const juce::AudioProcessor& processor)
{
    auto* o = new juce::DynamicObject();
    // Parameters that are not ranged are skipped; getValue is normalised, so convertFrom0to1 turns
    // 0.5 on a linear 0 to 20 range into 10.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            o->setProperty (ranged->getParameterID(), static_cast<double> (ranged->convertFrom0to1 (ranged->getValue())));
    o->setProperty ("_standalone", processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone);
    o->setProperty ("_version", kVersionText);
    return juce::var (o);
}

juce::var basePayload (const std::map<juce::String, float>& base, const juce::String& name)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [id, value] : base)
        o->setProperty (id, static_cast<double> (value));
    o->setProperty ("_preset", name);
    return juce::var (o);
}
} // namespace kd
