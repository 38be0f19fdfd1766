#include "ChainProcessor.h"

#include "FactoryPresets.h"

#include "editor/WebRackEditor.h"

ChainProcessor::ChainProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "KELDRA", createLayout()),
      raw (apvts)
{
    kd::applyFactoryPreset (apvts, kd::kFactory[0]);
    capturePresetBase ("* Default", false);
}

void ChainProcessor::prepareToPlay (double, int) {}

void ChainProcessor::releaseResources() {}

bool ChainProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();
    return out == layouts.getMainInputChannelSet()
        && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

void ChainProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}

juce::AudioProcessorEditor* ChainProcessor::createEditor() { return new WebRackEditor (*this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new ChainProcessor(); }
