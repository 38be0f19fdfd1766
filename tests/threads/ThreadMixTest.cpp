#include "ProcessorRig.h"
#include "StateTestKit.h"
#include "TempHome.h"

#include "common/Log.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
int logLinesWith (const juce::String& text)
{
    int n = 0;
    for (const auto& line : juce::StringArray::fromLines (kd::Log::file().loadFileAsString()))
        if (line.contains (text))
            ++n;
    return n;
}

constexpr double kRate = 8000.0; // a small reel
constexpr int kBlock = 256;

// The audio thread's part: blocks of the test signal with the host's automation and MIDI. For the
// first seconds VARI-SPEED goes down to 61 % and back, twice; then the machine stays home long
// enough for its reels to be withdrawn and freed.
class AudioSide
{
public:
    explicit AudioSide (ChainProcessor& p) : processor (p) {}

    static constexpr double kPlayedSeconds = 5.0, kHomeSeconds = 12.5;
    static constexpr int kBlocks = (int) ((kPlayedSeconds + kHomeSeconds) * kRate / kBlock);

    void run()
    {
        const int channels = processor.getTotalNumOutputChannels();
        juce::AudioBuffer<float> buffer (channels, kBlock);
        juce::MidiBuffer midi;
        for (int block = 0; block < kBlocks; ++block)
        {
            const double seconds = block * kBlock / kRate;
            played = seconds < kPlayedSeconds;
            midi.clear();
            if (played)
                automate (block, seconds, midi);
            else
                set (kd::paramid::lfoRate, 0.2f + 0.1f * (float) (block % 40)); // harmless to the transport

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (ch, i, testSignalAt ((juce::int64) block * kBlock + i, ch));
            processor.processBlock (buffer, midi);
            blocks = block + 1;

            // As in a host running in real time, the message side keeps up: a turn of it for
            // every two blocks, and the reel it prepares is there before the machine has gone
            // far (that takes a fraction of a second, more than these blocks take here).
            while (messageTurns.load() < block / 2)
                std::this_thread::yield();
            // The host's restores keep up too, however a loaded machine shares its time: one for
            // every eight blocks played.
            while (played && hostRestores.load() < block / 8)
                std::this_thread::yield();
            const int turns = messageTurns.load();
            while (awayFromHundred() && ! hasReel() && messageTurns.load() < turns + 5000)
                std::this_thread::yield();
        }
    }

    std::atomic<bool> played { true };
    std::atomic<int> blocks { 0 };
    std::atomic<int> messageTurns { 0 };
    std::atomic<int> hostRestores { 0 };

private:
    void automate (int block, double seconds, juce::MidiBuffer& midi)
    {
        const double cycle = std::fmod (seconds, 2.5);
        set (kd::paramid::vspd, cycle < 0.5 || cycle > 1.8 ? 100.0f : 100.0f - (float) (cycle - 0.5) * 30.0f);
        set (kd::paramid::sweep, (float) std::sin (seconds * 3.0));
        if (block % 25 == 0)
            set (kd::paramid::live, (float) ((block / 25) % 2));
        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) (40 + block % 80)), 0);
        if (block % 8 == 4)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, block % 128), 1);
    }

    bool awayFromHundred() const { return processor.apvts.getRawParameterValue (kd::paramid::vspd)->load() < 99.0f; }
    bool hasReel() const { return processor.engine (0).printStore().reel.load() != nullptr; }

    void set (const char* id, float realValue)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    ChainProcessor& processor;
};
} // namespace

// The three threads a host gives the processor, all at once: the audio thread running blocks
// under automation and MIDI (vari-speed in and out, so reels are allocated, attached and freed),
// the message thread serving the deferred work, the fade timer and the null commands, and a host
// thread saving and restoring state. scripts/thread-check.sh builds this under ThreadSanitizer,
// where any data race between them fails the run.
TEST (ThreadMix, AudioMessageAndHostThreadsAtOnce)
{
    TempHome home;
    ProcessorRig rig (2, kRate, kBlock);
    auto& processor = rig.processor;

    juce::MemoryBlock slow, fast;
    rig.set (kd::paramid::park, 300.0f);
    processor.capturePresetBase ("Slow", false);
    processor.getStateInformation (slow);
    rig.set (kd::paramid::park, 93.75f);
    processor.capturePresetBase ("Fast", false);
    processor.getStateInformation (fast);

    AudioSide audio (processor);
    std::atomic<bool> audioDone { false };
    std::thread audioThread ([&]
    {
        audio.run();
        audioDone = true;
    });

    // The host restores state while the machine is played, and only saves it once it is home.
    std::thread hostThread ([&]
    {
        int lastBlock = -1;
        for (int k = 0; ! audioDone; ++k)
        {
            if (audio.blocks.load() < lastBlock + 4) // a few blocks between two calls
            {
                std::this_thread::yield();
                continue;
            }
            lastBlock = audio.blocks.load();
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            if (audio.played.load())
            {
                const auto& chunk = k % 2 == 0 ? slow : fast;
                processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                ++audio.hostRestores;
            }
        }
    });

    // This thread is the message side: it lets the message loop run, and between its turns it
    // presses the null commands, arms MIDI learn and reads what the editor reads.
    for (int turn = 0; ! audioDone; ++turn)
    {
        pumpMessages (2);
        if (audio.played.load() && turn % 10 == 0)
            processor.nullpoint (turn % 20 == 0);
        if (turn % 15 == 0)
            processor.requests.learnArmed = true;
        [[maybe_unused]] const auto base = processor.presetBaseCopy();
        [[maybe_unused]] const double ips = processor.readouts.meterIps.load();
        if (turn % 25 == 0)
            processor.paramStateXml();
        if (audio.played.load() && turn % 40 == 0)
            processor.applyParamStateXml (processor.paramStateXml());
        ++audio.messageTurns;
    }
    audioThread.join();
    hostThread.join();
    pumpMessages (50);

    EXPECT_EQ (audio.blocks.load(), AudioSide::kBlocks);
    EXPECT_GT (audio.hostRestores.load(), 10);
    EXPECT_GE (logLinesWith ("EVENT  VARI-SPEED reel allocated"), 1);
    EXPECT_GE (logLinesWith ("EVENT  VARI-SPEED reel freed"), 1);
    statekit::expectSaneState (processor);
}
