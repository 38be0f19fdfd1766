/*
 * Runs each audio block: MIDI and parameters are read, the play position is followed and queued
 * requests are taken before the engines touch any sample. With Ready off the input is only delayed
 * by the reported latency; otherwise a stereo buffer runs the two-engine chain and a mono one runs
 * engine 1 alone. Afterwards engine 1's state fills the meter readouts and the null targets that
 * the message-side null commands read. Anything the message thread must act on is signalled
 * through requestUpdate.
 */
#include "ChainProcessor.h"

#include "common/Log.h"
#include "NullTargets.h"

#include <algorithm>
#include <cmath>

void ChainProcessor::requestUpdate()
{
    // Posting the update message takes the framework's queue lock: the one exemption the audio
    // path has. The post happens only when no update is pending already.
    [[maybe_unused]] const KD_REALTIME_EXEMPTION post;
    triggerAsyncUpdate();
}

void ChainProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    blockCounter.fetch_add (1, std::memory_order_release);
    const int numSamples = buffer.getNumSamples();
    auto& log = kd::Log::get();

    if (player != nullptr)
        player->playInto (buffer);
    readMidi (midi);
    fillParams (params);
    followPlayHead (numSamples);
    takeRequests();

    if (raw.ready->load() < 0.5f)
    {
        // The machine is out of circuit: the input, still delayed by the latency the host
        // compensates, so the track does not jump at the switch.
        dryDelay.delay (buffer, latencyReported.load());
        readouts.meterLock = false;
        // Leaving circuit while locked is logged as one dropout; clearing lockSeen keeps it from
        // being logged again.
        if (std::exchange (lockSeen, false))
            log.dropout = true;
        // A copy with channel 1's head, as runMono sets it, so the null targets keep tracking the
        // controls while out of circuit.
        auto left = params;
        left.audioHeadRepro = raw.headL->load() > 0.5f;
        publishNullTargets (left);
        if (reelReleasePending.load() > 0)
            requestUpdate();
        return;
    }

    dryDelay.push (buffer);
    // A buffer with no channels runs neither engine.
    if (buffer.getNumChannels() >= 2)
        runStereo (buffer);
    else if (buffer.getNumChannels() == 1)
        runMono (buffer);

    const float* const* channels = buffer.getArrayOfReadPointers();
    // Any NaN or infinite sample in the first two channels makes this sum non-finite.
    double sum = 0.0;
    for (int ch = 0; ch < std::min (buffer.getNumChannels(), 2); ++ch)
        for (int i = 0; i < numSamples; ++i)
            sum += channels[ch][i];
    if (! std::isfinite (sum))
        quarantine (buffer);

    afterSamples();
}

void ChainProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The host's bypass keeps the reported latency as well.
    blockCounter.fetch_add (1, std::memory_order_release);
    dryDelay.delay (buffer, latencyReported.load());
    if (reelReleasePending.load() > 0)
        requestUpdate();
}

void ChainProcessor::readMidi (const juce::MidiBuffer& midi)
{
    // Set by any event that changed a value, so at most one update is requested per block.
    bool moved = false;
    const auto press = [&] (float pressure)
    {
        midiPressure = std::min (1.0f, pressure);
        pressureChanged = true;
        moved = true;
    };

    // Raw bytes: no message object is built, so even system-exclusive data costs nothing.
    for (const auto event : midi)
    {
        // Single-byte messages such as clock carry nothing used here.
        if (event.numBytes < 2)
            continue;
        const auto* bytes = event.data;
        // The channel nibble is dropped, so every channel counts.
        const int type = bytes[0] & 0xf0;
        const int first = bytes[1];
        const int second = event.numBytes >= 3 ? bytes[2] : 0;

        // A note-on with velocity 0 is a note-off by MIDI convention and falls to the next branch.
        if (type == 0x90 && second > 0)
        {
            heldNote = first;
            press ((float) second / 127.0f);
        }
        else if (type == 0x80 || type == 0x90)
        {
            // Only the held note's release counts: with 60 then 62 pressed, releasing 60 changes
            // nothing.
            if (first == heldNote.load())
            {
                heldNote = -1;
                press (0.0f);
            }
        }
        else if (type == 0xd0)
        {
            // Channel pressure only sets pressure while a note is held.
            if (heldNote.load() >= 0)
                press ((float) first / 127.0f);
        }
        else if (type == 0xb0 && event.numBytes >= 3)
        {
            // An armed learn binds to the first CC of any number, whose value is then read at
            // once; e.g. a value of 64 gives about 0.504.
            if (requests.learnArmed.exchange (false))
                learnedCC = first;
            if (learnedCC.load() == first)
            {
                ccValue = (float) second / 127.0f;
                ccChanged = true;
                moved = true;
            }
        }
    }
    if (moved)
        requestUpdate();
}

void ChainProcessor::followPlayHead (int numSamples)
{
    // With no play head, or no position from it, the engines are told the reference runs.
    bool rolling = true;
    bool hasPosition = false;
    std::optional<double> hostTime;
    // The app follows its own file player: the wrapper's play head never plays.
    if (player != nullptr)
        rolling = player->rolling();
    else if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            hasPosition = true;
            rolling = position->getIsPlaying();
            if (const auto seconds = position->getTimeInSeconds())
                hostTime = *seconds;
        }
    }
    chain.engine1.setReferenceRunning (rolling);
    chain.engine2.setReferenceRunning (rolling);

    auto& log = kd::Log::get();
    const int source = (int) raw.tcsrc->load();
    // The source is logged only when it changes.
    if (source != lastTcSource)
    {
        log.tcSource = source;
        lastTcSource = source;
    }
    // Only DAW (index 0) follows host time; GEN and TAPE drop the tracked position, so a return to
    // DAW starts afresh.
    if (source != 0)
    {
        hostPosition.lose();
        return;
    }

    // 0: no position, 1: stopped, 2: rolling.
    log.dawState = ! hasPosition ? 0 : (rolling ? 2 : 1);
    if (! (hostTime && rolling))
    {
        hostPosition.lose();
        return;
    }
    if (const auto jump = hostPosition.follow (*hostTime, numSamples, sampleRate))
        log.hostJump = *jump;
    for (auto* engine : { &chain.engine1, &chain.engine2 })
    {
        // A host move of more than 0.5 s from an engine's reference forces a jam on that engine;
        // smaller differences only update the reference time.
        if (std::abs (*hostTime - engine->referenceTime()) > 0.5)
            engine->requestJam();
        engine->setReferenceTime (*hostTime);
    }
}

void ChainProcessor::takeRequests()
{
    // Each flag is taken with exchange, so a request is acted on by one block only, and both
    // engines get it.
    const bool wind = requests.windRequest.exchange (false);
    const bool snap = requests.offsetSnapRequest.exchange (false);
    const bool jam = requests.jamRequest.exchange (false);
    for (auto* engine : { &chain.engine1, &chain.engine2 })
    {
        if (wind)
            engine->requestWind();
        if (snap)
            engine->requestOffsetSnap();
        if (jam)
            engine->requestJam();
    }
}

void ChainProcessor::runStereo (juce::AudioBuffer<float>& buffer)
{
    // Each engine gets its own head switch, since fillParams leaves audioHeadRepro to the caller.
    chain.setParams (params, raw.headL->load() > 0.5f, raw.headR->load() > 0.5f);
    auto* l = buffer.getWritePointer (0);
    auto* r = buffer.getWritePointer (1);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        double outL = 0.0, outR = 0.0;
        chain.processSample (l[i], r[i], outL, outR);
        l[i] = (float) outL;
        r[i] = (float) outR;
    }
}

void ChainProcessor::runMono (juce::AudioBuffer<float>& buffer)
{
    // Mono runs engine 1 alone, with channel 1's head.
    params.audioHeadRepro = raw.headL->load() > 0.5f;
    chain.engine1.setParams (params);

    auto* x = buffer.getWritePointer (0);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        x[i] = (float) chain.engine1.processSample (x[i]);
}

void ChainProcessor::quarantine (juce::AudioBuffer<float>& buffer)
{
    // A poisoned state would keep every later block poisoned: silence this one and start the
    // machine afresh. Resetting allocates nothing.
    buffer.clear();
    chain.reset();
    kd::Log::get().nonFinite = true;
}

void ChainProcessor::afterSamples()
{
    auto& log = kd::Log::get();
    const auto& e1 = chain.engine1;

    // Stored for the message side, which is asked to act for as long as it differs from
    // latencyReported.
    const int latency = (int) e1.latencySamples();
    latencyWanted = latency;
    if (latency != latencyReported.load())
        requestUpdate();

    // Each change in engine 1's catch-up count is logged once.
    if (e1.catchUpCount() != lastReserveCount)
    {
        lastReserveCount = e1.catchUpCount();
        log.reserveSpent = true;
    }

    const auto& p = e1.params();
    readouts.meterIps = e1.transportSpeed();
    readouts.meterDelay = kd::sweepLawDelayMs (p, e1.delayUnit().modulator());
    readouts.meterErr = e1.trackingError() * p.frameRate * 100.0;

    const bool locked = e1.locked();
    readouts.meterLock = locked;
    // Lock changes are logged as lock or dropout only on the transition.
    if (locked != lockSeen)
    {
        lockSeen = locked;
        (locked ? log.lock : log.dropout) = true;
    }

    publishNullTargets (p);

    const double fs = e1.sampleRate();
    const double lead = e1.latency() - e1.recordDelay();
    // Floored at 32 samples (0.667 ms at 48 kHz); above the floor meterLiveMs is minus the audio
    // head lag in ms.
    const double wetLag = std::max (e1.audioHeadLag() + lead, 32.0 / fs);
    readouts.meterLiveMs = 1000.0 * (lead - wetLag);
    readouts.meterThumb = e1.thumbLight();
    readouts.meterThumbHard = e1.thumbHeavy();

    // Asks the message side to act while a reel release is pending or a loaded reel's dwell time
    // reaches 10.
    if (reelReleasePending.load() > 0 || (reel1.hasReel() && e1.dwellTime() >= 10.0))
        requestUpdate();

    // The automatic ZERO CHASE waits until engine 1 has finished its return to nominal speed
    // and captured the backlog it is meant to wind off.
    if (autoChaseWanted.load() && ! e1.variSpeedEngaged() && autoChaseWanted.exchange (false))
    {
        autoChaseRequest = true;
        requestUpdate();
    }
}

void ChainProcessor::publishNullTargets (const kd::ChainEngine::Params& p)
{
    const auto targets = kd::nullTargetsFor (p);
    // planNullpoint reads these three readouts on the message thread.
    readouts.nullParkMs = targets.parkMs;
    readouts.offsetTargetMs = targets.offsetMs;
    // Converted to ms; planNullpoint only acts on a backlog of 0.5 or more.
    readouts.backlogMs = 1000.0 * chain.engine1.backlog();
}
