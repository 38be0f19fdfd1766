#pragma once

#include "processor/ChainProcessor.h"
#include "shell/CreateProcessor.h"
#include "shell/StandaloneShell.h"

#include <cmath>
#include <memory>

// The app's processor with a file in its player, for tests of the audio path.
namespace appplayer
{
inline std::unique_ptr<ChainProcessor> appProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = kd::createProcessor();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// The host's way, as automation would: the parameter's real value.
inline void set (ChainProcessor& processor, const char* id, float realValue)
{
    auto* p = processor.apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (realValue));
}

// Seconds of a stereo tone at `rate`, loaded as an import would, with playback for `playRate`.
inline void loadTone (ChainProcessor& processor, double seconds, double rate, double playRate)
{
    auto& shell = *StandaloneShell::of (processor);
    const int length = (int) (seconds * rate);
    processor.suspendProcessing (true);
    shell.fileAudio.setSize (2, length);
    for (int i = 0; i < length; ++i)
    {
        shell.fileAudio.setSample (0, i, 0.4f * (float) std::sin (0.05 * i));
        shell.fileAudio.setSample (1, i, 0.3f * (float) std::sin (0.031 * i));
    }
    shell.fileRate = rate;
    shell.trimA = 0.0;
    shell.trimB = seconds;
    shell.rebuildPlayback (playRate);
    shell.playhead = shell.trimStart.load();
    processor.suspendProcessing (false);
}
} // namespace appplayer
