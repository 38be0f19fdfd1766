#include "CreateProcessor.h"

#include "StandaloneShell.h"
#include "processor/ChainProcessor.h"

namespace kd
{
std::unique_ptr<ChainProcessor> createProcessor()
{
    auto processor = std::make_unique<ChainProcessor>();
    // One library serves both formats, so the app's shell is chosen at run time.
    if (processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        processor->player = std::make_unique<StandaloneShell>();
    return processor;
}
} // namespace kd

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return kd::createProcessor().release(); }
