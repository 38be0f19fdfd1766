#include "ChainProcessor.h"

#include "FactoryPresets.h"
#include "Latency.h"
#include "common/Log.h"
#include "SessionHeader.h"


#include <cmath>

ChainProcessor::ChainProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "KELDRA", createLayout()),
      reels ([this] { triggerAsyncUpdate(); }),
      raw (apvts)
{
    vspdAtHundred = std::abs (raw.vspd->load() - 100.0f) <= 0.001f;
    apvts.addParameterListener (kd::paramid::vspd, this);
    liveOn = raw.live->load() > 0.5f;
    liveLogged = liveOn ? 1 : 0;
    apvts.addParameterListener (kd::paramid::live, this);

    kd::applyFactoryPreset (apvts, kd::kFactory[0]);
    capturePresetBase ("* Default", false);
    paramTree = apvts.copyState();
}

// The framework's controller may drop the last reference to the processor off the message
// thread, while an update or a fade step runs there: none may start from here on, and one that
// runs is waited for before anything goes.
ChainProcessor::~ChainProcessor()
{
    cancelPendingUpdate();
    stopTimer();
    {
        std::unique_lock gate (callbackGate);
        closing = true;
        callbacksDone.wait (gate, [this] { return callbacksAtWork == 0; });
    }

    const std::scoped_lock lock (messageLock);
    apvts.removeParameterListener (kd::paramid::vspd, this);
    apvts.removeParameterListener (kd::paramid::live, this);
    depthFade = {};
    mixFade = {};
    reels.dropAll(); // joins a preparation, which would post to this processor
    cancelPendingUpdate();
}

int ChainProcessor::activeEngines() const
{
    return getMainBusNumOutputChannels() >= 2 ? 2 : 1;
}

// The latency goes to the host after the lock: the framework's client restarts the component
// on the spot when this runs on the message thread, and the host may prepare it again from a
// thread of its own meanwhile.
void ChainProcessor::prepareToPlay (double rate, int samplesPerBlock)
{
    setLatencySamples (prepareLocked (rate, samplesPerBlock));
}

int ChainProcessor::prepareLocked (double rate, int samplesPerBlock)
{
    const std::scoped_lock lock (messageLock);
    sampleRate = rate;

    // Preparing drops every reel pointer; no block runs now, so the memory goes at once.
    chain.prepare (rate);
    reels.dropAll();
    reelReleasePending = 0;
    lastReserveCount = 0;
    lockSeen = false;
    engineCount = activeEngines();

    fillParams (params);
    chain.setParams (params, raw.headL->load() > 0.5f, raw.headR->load() > 0.5f);

    if (! vspdAtHundred)
        allocateReels (false);

    const int latency = (int) chain.engine1.latencySamples();
    latencyWanted = latency;
    latencyReported = latency;

    // Room for the longest latency this rate can report (the slowest tape speed).
    kd::ChainEngine::Params slowest;
    slowest.ips = kd::def::ipsTable[0];
    dryDelay.prepare (getTotalNumOutputChannels(), (int) std::lround (kd::latencySeconds (slowest, rate) * rate));

    const juce::PluginHostType host;
    const auto hostFile = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileNameWithoutExtension();
    for (const auto& line : kd::sessionHeader (wrapperType, host.getHostDescription(), hostFile, rate, samplesPerBlock))
        kd::Log::get().write (line);

    if (player != nullptr)
    {
        // An import swaps the player's buffers under this lock; the device thread calls here.
        const juce::ScopedLock callback (getCallbackLock());
        player->moveToRate (rate);
    }
    return latency;
}

// Engine buffers and reels stay until the next prepareToPlay or destruction.
void ChainProcessor::releaseResources() {}

bool ChainProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();
    return out == layouts.getMainInputChannelSet()
        && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

