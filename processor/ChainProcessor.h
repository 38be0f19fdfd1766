#pragma once

#include "BlockExchange.h"
#include "BlockPlayer.h"
#include "ChainEngine.h"
#include "DryDelay.h"
#include "HostCalls.h"
#include "HostPosition.h"
#include "ParameterTable.h"
#include "common/LogDrain.h"
#include "RawParams.h"
#include "RealtimeExemption.h"
#include "ReelStore.h"
#include "RigPlans.h"
#include "StereoChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The audio processor: the host's and the app's view of the machine.
//
// Threads: the host's audio thread runs processBlock and processBlockBypassed; everything else is
// message-side work. On Linux that work can arrive on two threads at once (the host's UI thread
// and the plug-in's own message thread), so it runs under `messageLock`, which the audio thread
// never takes. The two sides meet only in atomics.
class ChainProcessor final : public juce::AudioProcessor,
                             private juce::AudioProcessorValueTreeState::Listener,
                             private juce::AsyncUpdater,
                             private juce::Timer,
                             private kd::RigPlans::WholeRigMark
{
public:
    ChainProcessor();
    ~ChainProcessor() override;

    const juce::String getName() const override { return "KELDRA"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) KD_NONBLOCKING override;
    using AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) KD_NONBLOCKING override;
    using AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 6.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // One program, the rig the plug-in starts from; presets live in the editor.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The 50 host parameters in their fixed order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // Fills the engine record from the cached parameter values (every field but audioHeadRepro).
    void fillParams (kd::ChainEngine::Params& params) const;

    // The parameter tree as the rig is saved: the tree last put in place (a state, a rig text, a
    // user preset; at first the layout's), each parameter's value from the newest rig, so that a
    // rig being told reads whole.
    juce::ValueTree copyParamTree() const;

    // The normalised value of every parameter, in the host's order, of that same rig.
    std::vector<float> heldValues() const { return rigPlans.heldValues(); }

    // The rig as text: the parameter tree with the preset base as its last child, and its
    // inverse. Applying returns false and changes nothing unless the text is a "KELDRA" tree;
    // parameters it does not name go to their defaults.
    juce::String paramStateXml();
    bool applyParamStateXml (const juce::String& text);

    // Undo and redo: each parameter named in `normalised` whose value is not approximately that
    // one is set to it, the host's way, without a gesture; nothing goes to its default first.
    // Marked as a restore, so the automatic vari-speed actions stay quiet. The preset base is
    // then captured from those values under `baseName`, or the defaults when it is empty.
    void applyNormalisedValues (const std::map<juce::String, float>& normalised, const juce::String& baseName);

    // Defaults, then the factory "Default", with "* Default" as the preset base.
    void resetParamsToDefault();

    // A factory preset ("* " and its name) or a user preset file. LIVE and the two automatic
    // switches keep their values. Returns false and changes nothing for an unknown factory name or
    // a file that is missing, too large or not a "KELDRA" tree.
    bool loadPreset (const juce::String& name);

    // The preset base changes under messageLock (a host may restore state on its own thread):
    // read it through a copy.
    struct PresetBaseCopy
    {
        std::map<juce::String, float> values;
        juce::String name;
    };
    PresetBaseCopy presetBaseCopy() const;
    void capturePresetBase (const juce::String& name, bool useDefaults);
    juce::ValueTree presetBaseTree() const;
    void restorePresetBase (const juce::ValueTree& tree);

    // The user preset folder, fixed at first use; it is not created here.
    static const juce::File& presetDirRef();
    // A preset file's stem: a legal file name without leading dots, tildes or blanks.
    static juce::String presetFileName (const juce::String& name);

    // The two null commands: true is the KELDRA jump onto the null, false is ZERO CHASE, a ride
    // onto it. Message thread.
    void nullpoint (bool jump);

    // Engine 1 (left) or 2 (right), to read between blocks.
    const kd::ChainEngine& engine (int index) const { return index == 0 ? chain.engine1 : chain.engine2; }

    // Replaces how reel memory is had (tests force a failure with it).
    void setReelAllocator (kd::ReelStore::Allocate allocate);

    juce::AudioProcessorValueTreeState apvts;

    // What plays into each block in place of the input: the app's file player, null in the
    // plug-in. Set once, before the first block.
    std::unique_ptr<kd::BlockPlayer> player;

    // The real value of every parameter when the named preset was last loaded or saved. Guarded
    // by messageLock: read it through presetBaseCopy().
    std::map<juce::String, float> presetBase;
    juce::String presetBaseName;

    std::atomic<int> learnedCC { -1 }; // MIDI controller for the MANUAL sweep, -1 none

    kd::BlockReadouts readouts; // the audio block's readouts, for the editor's timer
    kd::BlockRequests requests; // the message side's requests, for the next block

    // Audio blocks run so far; the message side reads it to know what the audio thread has finished.
    std::atomic<std::uint64_t> blockCounter { 0 };
    // Latency the audio thread computed, and the one last given to the host.
    std::atomic<int> latencyWanted { 0 }, latencyReported { 0 };

private:
    struct AutoZeroFade
    {
        juce::RangedAudioParameter* parameter = nullptr;
        float from = 0.0f, to = 0.0f, last = 0.0f;
        bool active = false;
    };

    // An engine's reel pointer, for the reel store.
    struct EngineReel final : kd::ReelStore::Slot
    {
        explicit EngineReel (kd::ChainEngine& e) : engine (e) {}
        bool hasReel() const override;
        void attach (float* storage, std::size_t samples) override;
        void detach() override;
        kd::ChainEngine& engine;
    };

    // Parameter listener ("vspd", "live"); may run on the audio thread.
    void parameterChanged (const juce::String& id, float value) KD_NONBLOCKING override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    // Audio thread.
    void readMidi (const juce::MidiBuffer& midi) KD_NONBLOCKING;
    void followPlayHead (int numSamples) KD_NONBLOCKING;
    void takeRequests() KD_NONBLOCKING;
    void runStereo (juce::AudioBuffer<float>& buffer) KD_NONBLOCKING;
    void runMono (juce::AudioBuffer<float>& buffer) KD_NONBLOCKING;
    void afterSamples() KD_NONBLOCKING;
    void publishNullTargets (const kd::ChainEngine::Params& p) KD_NONBLOCKING;
    void quarantine (juce::AudioBuffer<float>& buffer) KD_NONBLOCKING;
    void requestUpdate() KD_NONBLOCKING;

    // Message side, under messageLock. What they tell the host goes into `calls`, opened as a rig
    // plan under the lock and told after it is released.
    int activeEngines() const;
    int prepareLocked (double rate, int samplesPerBlock); // returns the latency to report
    void allocateReels (bool announce);
    void logReelAllocation (bool failed);
    void serveReels();
    void moveByHand (kd::HostCalls& calls, const char* id, float normalised);
    void planNullpoint (bool jump, kd::HostCalls& calls);
    void startFades (kd::HostCalls& calls);
    void autoZeroStep (kd::HostCalls& calls);
    void logLiveChange();

    // Every change of the whole rig runs through here: `plan` is made and opened under
    // messageLock, then `withRig` (the preset base that goes with it), and the values are told
    // to the host after the lock, marked as a restore so that the reactions meant for a hand on
    // "vspd" stay quiet.
    void changeRig (const std::function<void (kd::HostCalls&)>& plan, const std::function<void()>& withRig);
    // A bulk change (state chunk, rig text, preset, reset): all parameters to their defaults,
    // then what `plan` adds.
    void applyRig (const std::function<void (kd::HostCalls&)>& plan, const std::function<void()>& withRig);

    // Puts a tree from outside in place of the parameter state (type already checked) and plans
    // its values.
    void planParamState (juce::ValueTree tree, kd::HostCalls& calls);

    // The automatic fades end here, each inside its gesture.
    void endFades (kd::HostCalls& calls);

    // While a whole rig is told, its "vspd" sets off nothing meant for a hand; what slipped
    // through on another thread is dropped when it ends.
    void enterWholeRig() override;
    void leaveWholeRig() override;
    void dropAutomaticRequests();

    mutable std::recursive_mutex messageLock;
    kd::RigPlans rigPlans { *this, *this };
    juce::ValueTree paramTree; // what copyParamTree fills in; guarded by messageLock

    // An asynchronous update or a fade step counts itself at work until its host calls are made,
    // so that the destructor (which a host may run off the message thread) waits for one that is
    // running; after `closing` none begins. The gate is held only to count, never over a host call.
    bool beginCallback();
    void endCallback();
    std::mutex callbackGate;
    std::condition_variable callbacksDone;
    int callbacksAtWork = 0;
    bool closing = false;

    juce::SharedResourcePointer<kd::LogDrain> logDrain;
    kd::StereoChain chain;
    EngineReel reel1 { chain.engine1 }, reel2 { chain.engine2 };
    kd::ReelStore reels;

    kd::ChainEngine::Params params;
    kd::RawParams raw;

    // Audio thread's own memory between blocks.
    kd::HostPosition hostPosition;
    int lastTcSource = -1;
    std::uint64_t lastReserveCount = 0;
    bool lockSeen = false;
    kd::DryDelay dryDelay;

    // MIDI moves waiting for the message side.
    std::atomic<int> heldNote { -1 };
    std::atomic<float> midiPressure { 0.0f }, ccValue { 0.0f };
    std::atomic<bool> pressureChanged { false }, ccChanged { false };

    // Vari-speed and LIVE, from the listener.
    std::atomic<bool> reelRequest { false };
    std::atomic<bool> vspdAtHundred { true };
    std::atomic<bool> autoChaseWanted { false };  // back at 100: chase once engine 1 is home
    std::atomic<bool> autoChaseRequest { false }; // engine 1 is home: chase now
    std::atomic<bool> autoZeroRequest { false };
    std::atomic<int> bulkApplies { 0 };          // rigs being restored, not played
    AutoZeroFade depthFade, mixFade;
    int fadeTicks = 0;
    std::atomic<bool> liveOn { false };
    std::atomic<int> livePending { -1 };
    int liveLogged = 0;

    std::atomic<int> reelReleasePending { 0 };

    juce::uint32 lastKeldraPress = 0;
    bool lastKeldraPressValid = false;

    double sampleRate = 48000.0; // message side's copy of the prepared rate
    std::atomic<int> engineCount { 2 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainProcessor)
};
