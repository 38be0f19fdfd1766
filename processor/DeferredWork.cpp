/*
 * Carries out the message-side work that the audio thread and the parameter listener only flag.
 * parameterChanged turns moves of "live" and "vspd" into atomic requests and posts an update.
 * handleAsyncUpdate and timerCallback each count themselves in through beginCallback, gather their
 * host calls while holding messageLock, and tell them once it is released. Reel memory passes
 * through the reel store in three steps: requested when vari-speed leaves 100, collected when
 * ready, then detached and freed after the machine has stood home. The automatic DEPTH and MIX
 * fades are ramped by the timer.
 */
#include "ChainProcessor.h"

#include "common/FixedDecimals.h"
#include "Latency.h"
#include "common/Log.h"

#include <cmath>

namespace
{
// Size in MB of one channel's reel of `seconds` at the rate, as the log shows it ("384").
juce::String reelMegabytes (double seconds, double rate) { return juce::String (seconds * rate * 4.0 / 1000000.0); }

// "123.75", "20": two decimals without trailing zeros.
juce::String shortMs (double ms)
{
    // For example, 20.0 gives "20.00", which loses its zeros and then its dot to become "20",
    // while "123.75" stays as it is.
    auto text = kd::fixedDecimals (ms, 2);
    // Without a dot there are no decimals to trim, so a whole number such as "100" keeps its
    // zeros.
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}
} // namespace

// The reel memory is the processor's own; the engine's print store only holds the pointer the
// audio thread reads.
bool ChainProcessor::EngineReel::hasReel() const { return engine.printStore().reel.load (std::memory_order_acquire) != nullptr; }

void ChainProcessor::EngineReel::attach (float* storage, std::size_t samples) { engine.printStore().attachReel (storage, samples); }

void ChainProcessor::EngineReel::detach() { engine.printStore().detachReel(); }

void ChainProcessor::parameterChanged (const juce::String& id, float value)
{
    if (id == kd::paramid::live)
    {
        const bool on = value > 0.5f;
        // The exchange returns the previous state, so a repeated notification with the same value
        // posts nothing.
        if (liveOn.exchange (on) != on)
        {
            // Only the newest state is kept; logLiveChange compares it with the one last logged.
            livePending = on ? 1 : 0;
            requestUpdate();
        }
        return;
    }
    if (id != kd::paramid::vspd)
        return;

    // A rig being restored moves "vspd" the host's way too; only a hand sets off the automatic
    // actions. The reel follows either.
    const bool byHand = bulkApplies.load() == 0;
    const bool at = std::abs (value - 100.0f) <= 0.001f;
    // The exchange hands back the previous state, so the automatic actions fire only on a crossing
    // into or out of 100, not on every move.
    const bool wasAt = vspdAtHundred.exchange (at);
    if (at)
    {
        if (! wasAt && byHand && raw.autochase->load() > 0.5f)
            autoChaseWanted = true; // served once engine 1 has come home (the audio block)
        return;
    }
    // Leaving 100 drops a chase that has not been served yet, and a reel is requested whether the
    // move came by hand or from a restore.
    autoChaseWanted = false;
    reelRequest = true;
    if (wasAt && byHand && raw.autozero->load() > 0.5f)
        autoZeroRequest = true;
    requestUpdate();
}

bool ChainProcessor::beginCallback()
{
    const std::scoped_lock gate (callbackGate);
    // Once the destructor has set `closing`, the caller skips its work entirely, so nothing new
    // touches the processor while it is being torn down.
    if (closing)
        return false;
    ++callbacksAtWork;
    return true;
}

void ChainProcessor::endCallback()
{
    const std::scoped_lock gate (callbackGate);
    --callbacksAtWork;
    callbacksDone.notify_all(); // under the gate: the destructor cannot be past its wait yet
}

void ChainProcessor::handleAsyncUpdate()
{
    if (! beginCallback())
        return;
    // The guard runs endCallback on every way out of this function, so the destructor's wait
    // cannot hang on a count that is never decremented.
    const juce::ScopeGuard done { [this] { endCallback(); } };

    kd::HostCalls calls;
    std::uint64_t plan = 0;
    {
        const std::scoped_lock lock (messageLock);

        const int wanted = latencyWanted.load();
        // The host hears of a latency only when it differs from the last one reported, and
        // latencyReported is updated under the lock so that a second update does not report it
        // again.
        if (wanted != latencyReported.load())
        {
            latencyReported = wanted;
            calls.reportLatency (wanted);
        }

        serveReels();

        // Each exchange clears its flag as it reads it, so a burst of MIDI moves between two
        // updates sends only the newest value, once.
        if (pressureChanged.exchange (false))
            moveByHand (calls, kd::paramid::thumb, midiPressure.load());
        if (ccChanged.exchange (false))
            moveByHand (calls, kd::paramid::sweep, ccValue.load());

        if (autoChaseRequest.exchange (false))
        {
            kd::Log::get().write ("EVENT  VARI-SPEED back at 100% - ZERO CHASE pressed automatically");
            planNullpoint (false, calls);
            ++readouts.autoChaseCount;
        }

        if (autoZeroRequest.exchange (false))
            startFades (calls);

        logLiveChange();
        plan = rigPlans.open (calls);
    }
    rigPlans.tell (plan, calls);
}

void ChainProcessor::setReelAllocator (kd::ReelStore::Allocate allocate)
{
    const std::scoped_lock lock (messageLock);
    reels.setAllocator (std::move (allocate));
}

void ChainProcessor::allocateReels (bool announce)
{
    kd::ReelStore::Slot* const slots[] = { &reel1, &reel2 };
    const double seconds = chain.engine1.printStore().reelSeconds;
    // For example, 60 s at 48000 Hz gives 2880000 samples; the negated test below also rejects a
    // NaN, a zero or a negative length.
    const double samples = std::trunc (seconds * sampleRate);
    if (! (samples > 255.0))
        return;
    // A completion reported later by collect is logged in serveReels instead.
    if (reels.request (slots, engineCount.load(), (std::size_t) samples, blockCounter.load (std::memory_order_acquire), announce)
        && announce)
        logReelAllocation (false);
}

void ChainProcessor::logReelAllocation (bool failed)
{
    if (failed)
    {
        kd::Log::get().write ("EVENT  VARI-SPEED reel NOT allocated - out of memory; the machine stays on the working ring (no vari-speed backlog)");
        return;
    }
    const double seconds = chain.engine1.printStore().reelSeconds;
    kd::Log::get().write ("EVENT  VARI-SPEED reel allocated - " + kd::fixedDecimals (seconds / 60.0, 1) + " min, "
                          + reelMegabytes (seconds, sampleRate) + " MB a channel");
}

void ChainProcessor::serveReels()
{
    kd::ReelStore::Slot* const slots[] = { &reel1, &reel2 };
    const int count = engineCount.load();
    // The request is cleared even when engine 1 already holds a reel, in which case nothing is
    // allocated again.
    if (reelRequest.exchange (false) && ! reel1.hasReel())
        allocateReels (true);

    const auto collected = reels.collect (slots, count);
    if (collected.done && collected.announce)
        logReelAllocation (collected.failed);

    // A reel goes once the machine has stood home for 10 s, and its memory two blocks after that.
    const auto block = blockCounter.load (std::memory_order_acquire);
    // While memory is still waiting to be freed, no further detach starts; engine 1's reel and
    // dwell time decide for both engines.
    if (reels.waiting() > 0)
    {
        if (reels.freeDue (block))
            kd::Log::get().write ("EVENT  VARI-SPEED reel freed - " + reelMegabytes (chain.engine1.printStore().reelSeconds, sampleRate)
                                  + " MB a channel back, machine home for 10 s");
    }
    else if (reel1.hasReel() && chain.engine1.dwellTime() >= 10.0)
    {
        reels.detach (slots, count, block);
    }
    // Publishes the number of reels still waiting, so code outside the message side can read it.
    reelReleasePending = reels.waiting();
}

void ChainProcessor::moveByHand (kd::HostCalls& calls, const char* id, float normalised)
{
    if (auto* parameter = apvts.getParameter (id))
        calls.move (*parameter, normalised);
}

void ChainProcessor::endFades (kd::HostCalls& calls)
{
    for (auto* fade : { &depthFade, &mixFade })
    {
        if (fade->active)
            calls.endGesture (*fade->parameter);
        *fade = {};
    }
}

void ChainProcessor::startFades (kd::HostCalls& calls)
{
    // A running fade ends its gesture first, so a new auto-zero never opens a second gesture on
    // the same parameter.
    endFades (calls);

    const auto begin = [&calls] (AutoZeroFade& fade, juce::RangedAudioParameter* parameter, float to)
    {
        if (parameter == nullptr)
            return;
        const float v = parameter->getValue();
        // A parameter already at its target gets no gesture and no fade; if both are there, no log
        // is written and no timer starts.
        if (std::abs (v - to) < 1e-6f)
            return;
        fade = { parameter, v, to, v, true };
        calls.beginGesture (*parameter);
    };
    begin (depthFade, apvts.getParameter (kd::paramid::lfoDepth), 0.0f);
    begin (mixFade, apvts.getParameter (kd::paramid::mix), 1.0f);

    fadeTicks = 0;
    if (depthFade.active || mixFade.active)
    {
        kd::Log::get().write ("EVENT  VARI-SPEED engaged - DEPTH/MIX zeroed automatically");
        // Each fade completes in ten ticks of 30 ms, about 300 ms in all.
        startTimer (30);
    }
}

void ChainProcessor::timerCallback()
{
    if (! beginCallback())
        return;
    const juce::ScopeGuard done { [this] { endCallback(); } };

    kd::HostCalls calls;
    std::uint64_t plan = 0;
    {
        const std::scoped_lock lock (messageLock);
        autoZeroStep (calls);
        plan = rigPlans.open (calls);
    }
    rigPlans.tell (plan, calls);
}

void ChainProcessor::autoZeroStep (kd::HostCalls& calls)
{
    if (depthFade.active || mixFade.active)
    {
        ++fadeTicks;
        // For example, on tick 4 e is 0.4, so a DEPTH fading from 0.6 to 0 is set to 0.36.
        const float e = juce::jlimit (0.0f, 1.0f, (float) fadeTicks / 10.0f);
        for (auto* fade : { &depthFade, &mixFade })
        {
            if (! fade->active)
                continue;
            auto& parameter = *fade->parameter;
            // `last` holds the value this fade itself set, so any difference means another party
            // moved the parameter, and the fade then ends without setting it again.
            bool ends = std::abs (parameter.getValue() - fade->last) > 1e-4f; // a hand, the host or a preset moved it
            if (! ends)
            {
                const float h = fade->from + (fade->to - fade->from) * e;
                calls.setValue (parameter, h);
                // The round trip gives the value as the parameter's range snaps it, so a stepped
                // parameter is not mistaken for a foreign move on the next tick.
                fade->last = parameter.convertTo0to1 (parameter.convertFrom0to1 (h)); // as the parameter will hold it
                ends = e >= 1.0f;
            }
            if (ends)
            {
                calls.endGesture (parameter);
                *fade = {};
            }
        }
    }
    // The timer also stops when it fires with no fade left, for example after endFades has cleared
    // both.
    if (! depthFade.active && ! mixFade.active)
        stopTimer();
}

void ChainProcessor::logLiveChange()
{
    const int pending = livePending.exchange (-1);
    // A value of -1 means nothing is pending; a state that equals the one already logged, as after
    // a quick ON then OFF, writes nothing.
    if (pending < 0 || pending == liveLogged)
        return;
    liveLogged = pending;
    kd::ChainEngine::Params p;
    fillParams (p);
    kd::Log::get().write (juce::String ("EVENT  LIVE mode ") + (pending == 1 ? "ON" : "OFF") + " (latency "
                          + shortMs (kd::latencySeconds (p, sampleRate) * 1000.0) + " ms)");
}
