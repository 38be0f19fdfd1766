/*
 * Builds the host parameter layout from the parameter table, one framework parameter per row,
 * choosing its class by the row's kind.
 */
#include "ChainProcessor.h"

#include "ParameterTable.h"

namespace
{
juce::StringArray choiceTexts (const kd::ParameterRow& row)
{
    juce::StringArray texts;
    for (const char* text : row.choices)
        texts.add (text);
    return texts;
}

// Without a rule the framework shows the value with seven decimals and reads typed text as a number.
juce::AudioParameterFloatAttributes floatAttributes (const kd::ParameterRow& row)
{
    juce::AudioParameterFloatAttributes attributes;
    // The rule is copied into each lambda, so the two functions hold their own copy rather than
    // referring to the row.
    if (const auto rule = row.text)
        attributes = attributes.withStringFromValueFunction ([r = *rule] (float v, int) { return kd::valuetext::format (r, v); })
                               .withValueFromStringFunction ([r = *rule] (const juce::String& t) { return kd::valuetext::parse (r, t); });
    return attributes;
}

std::unique_ptr<juce::RangedAudioParameter> parameterFor (const kd::ParameterRow& row)
{
    // Version hint 1 for every parameter.
    const juce::ParameterID id { row.id, 1 };
    switch (row.kind)
    {
        case kd::ParameterKind::toggle:
            return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue > 0.5f);
        case kd::ParameterKind::choice:
            // The default is the row's real value cast to a choice index, e.g. 1.0 for Tape Speed
            // selects "15 ips".
            return std::make_unique<juce::AudioParameterChoice> (id, row.name, choiceTexts (row), (int) row.defaultValue);
        case kd::ParameterKind::real:
            break;
    }
    // Reals fall through to a float parameter over the row's range; false keeps the skew from
    // being centred on the range's middle.
    return std::make_unique<juce::AudioParameterFloat> (id, row.name,
                                                        juce::NormalisableRange<float> (row.min, row.max, row.interval, row.skew, false),
                                                        row.defaultValue, floatAttributes (row));
}
} // namespace

// Creation order is the host's parameter index: the table's order.
juce::AudioProcessorValueTreeState::ParameterLayout ChainProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Every row becomes a parameter, including the two registers that have no cached raw value.
    for (const auto& row : kd::kParameters)
        layout.add (parameterFor (row));
    return layout;
}
