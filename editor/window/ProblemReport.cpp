#include "ProblemReport.h"

#include "common/Log.h"
#include "common/RegularFile.h"
#include "common/Version.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/utsname.h>

namespace kd::report
{
namespace
{
    constexpr int tailCharacters = 3000;
    const juce::String crlf ("\r\n");

#if defined(__aarch64__)
    constexpr const char* architecture = "arm64";
#else
    constexpr const char* architecture = "x86_64";
#endif

    juce::String kernelRelease()
    {
        struct utsname names{};
        return ::uname (&names) == 0 ? juce::String (names.release) : juce::String();
    }

    juce::String logTail (const juce::File& logFile)
    {
        // Only the end is read, and only of a regular file: the log may be large, or anything at all.
        // Like the log's writer, never through a link planted at its name.
        const auto read = readRegularFileTail (logFile, tailCharacters * 4, FinalLink::refuse);
        const auto text = read.ok() ? read.text() : juce::String();
        if (read.bytes.getSize() < (size_t) tailCharacters * 4 && text.length() <= tailCharacters)
            return text;
        return "(earlier entries in the attached file)" + crlf + text.getLastCharacters (tailCharacters);
    }

    juce::String escaped (const juce::String& text) { return juce::URL::addEscapeChars (text, false, true); }
} // namespace

Facts factsOfThisRun (const juce::String& wrapperName, double sampleRate)
{
    Facts facts;
    facts.wrapperName = wrapperName;
    facts.hostDescription = juce::PluginHostType().getHostDescription();
    facts.hostAppFileName = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileNameWithoutExtension();
    facts.sampleRate = sampleRate;
    facts.kernelRelease = kernelRelease();
    facts.logFile = kd::Log::file();
    facts.supportAddress = KELDRA_SUPPORT_ADDRESS;
    return facts;
}

juce::String hostLine (const Facts& facts)
{
    const auto named = facts.hostDescription.isNotEmpty() && ! facts.hostDescription.equalsIgnoreCase ("Unknown");
    return "host        " + (named ? facts.hostDescription : facts.hostAppFileName);
}

juce::String subject() { return juce::String ("KELDRA ") + kd::kVersionText + " report"; }

juce::String body (const Facts& facts)
{
    juce::StringArray lines { "What went wrong (please describe):",
                              "",
                              "",
                              "--- do not edit below, this is the diagnostic ---",
                              juce::String ("KELDRA ") + kd::kVersionText + "   " + facts.wrapperName + " " + architecture,
                              hostLine (facts),
                              "sample rate " + juce::String (facts.sampleRate) + " Hz",
                              "Linux       " + facts.kernelRelease,
                              "",
                              "--- recent log ---" };
    return lines.joinIntoString (crlf) + crlf + logTail (facts.logFile);
}

juce::String mailtoAddress (const Facts& facts)
{
    return "mailto:" + facts.supportAddress + "?subject=" + escaped (subject()) + "&body=" + escaped (body (facts));
}

void send (const Facts& facts, const std::function<void (const juce::String&)>& launch)
{
    auto& log = kd::Log::get();
    log.drain();
    const auto address = mailtoAddress (facts);
    if (launch)
    {
        launch (address);
        launch (facts.logFile.getParentDirectory().getFullPathName());
    }
    log.write ("EVENT  tester opened a report draft");
}
} // namespace kd::report
