#pragma once

#include "ChainEngine.h"
#include "RawParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>

// The audio processor: the host's and the app's view of the machine.
class ChainProcessor final : public juce::AudioProcessor
{
public:
    ChainProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "KELDRA"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The 50 host parameters in their fixed order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // Fills the engine record from the cached parameter values (every field but audioHeadRepro).
    void fillParams (kd::ChainEngine::Params& params) const;

    // The rig as text: the parameter tree with the preset base as its last child (empty text
    // when the tree cannot be copied), and its inverse. Applying returns false and changes
    // nothing unless the text is a "KELDRA" tree; parameters it does not name go to their defaults.
    juce::String paramStateXml();
    bool applyParamStateXml (const juce::String& text);

    // Defaults, then the factory "Default", with "* Default" as the preset base.
    void resetParamsToDefault();

    // A factory preset ("* " and its name) or a user preset file. LIVE and the two automatic
    // switches keep their values. Returns false and changes nothing for an unknown factory name or
    // a file that is missing, too large or not a "KELDRA" tree.
    bool loadPreset (const juce::String& name);

    void capturePresetBase (const juce::String& name, bool useDefaults);
    juce::ValueTree presetBaseTree() const;
    void restorePresetBase (const juce::ValueTree& tree);

    // The user preset folder, fixed at first use; it is not created here.
    static const juce::File& presetDirRef();
    // A preset file's stem: a legal file name without leading dots, tildes or blanks.
    static juce::String presetFileName (const juce::String& name);

    juce::AudioProcessorValueTreeState apvts;

    // The real value of every parameter when the named preset was last loaded or saved.
    std::map<juce::String, float> presetBase;
    juce::String presetBaseName;

    std::atomic<int> learnedCC { -1 }; // MIDI controller for the MANUAL sweep, -1 none

private:
    // Every bulk change of the rig (state chunk, rig text, preset, reset) runs through here:
    // all parameters to their defaults, then `change`. One place to mark such applies, so that
    // reactions meant for a single move can tell them apart.
    void applyRig (const std::function<void()>& change);

    // Puts a tree from outside in place of the parameter state (type already checked).
    void replaceParamState (juce::ValueTree tree);

    kd::RawParams raw;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainProcessor)
};
