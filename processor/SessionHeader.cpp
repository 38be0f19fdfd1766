#include "SessionHeader.h"
#include "common/Version.h"

namespace kd
{
namespace
{
    juce::String wrapperName (juce::AudioProcessor::WrapperType wrapper)
    {
        static const char* const names[] = { "Undefined", "VST", "VST3", "AU", "AUv3", "AAX", "Standalone", "Unity", "LV2" };
        const auto index = (int) wrapper;
        return index >= 0 && index < (int) std::size (names) ? names[index] : "";
    }

    constexpr const char* architecture()
    {
       #if JUCE_ARM
        return " arm64";
       #elif JUCE_INTEL && JUCE_64BIT
        return " x86_64";
       #else
        return "";
       #endif
    }

    juce::String systemLine()
    {
        const auto cores = juce::String (juce::SystemStats::getNumCpus()) + " cores";
       #if JUCE_MAC
        return "  macOS       " + juce::SystemStats::getOperatingSystemName() + "   " + cores; // "Mac OSX " and the version
       #else
        return "  system      " + juce::SystemStats::getOperatingSystemName() + "   " + cores;
       #endif
    }
} // namespace

juce::String hostNameForLog (const juce::String& detected, const juce::String& hostFile)
{
    if (detected.isNotEmpty() && ! detected.equalsIgnoreCase ("Unknown"))
        return detected;
    if (hostFile.isNotEmpty())
        return hostFile;
    return "unidentified";
}

juce::StringArray sessionHeader (juce::AudioProcessor::WrapperType wrapper, const juce::String& hostName,
                                 const juce::String& hostFile, double sampleRate, int blockSize)
{
    return {
        "--- session ---",
        juce::String ("  KELDRA ") + kVersionText + "  " + wrapperName (wrapper) + " 64-bit" + architecture(),
        "  host        " + hostNameForLog (hostName, hostFile),
        "  sample rate " + juce::String (sampleRate) + " Hz    block " + juce::String (blockSize),
        systemLine(),
    };
}
} // namespace kd
