#include "VersionFile.h"

#include "common/FiniteNumber.h"
#include "common/UntrustedXml.h"

#include <filesystem>

namespace kd
{
namespace
{
    constexpr juce::int64 kMaxVersionFileBytes = 1 << 20;

    double finiteAttribute (const juce::XmlElement& xml, const char* name)
    {
        return finiteNumber (xml.getStringAttribute (name)).value_or (0.0);
    }
} // namespace

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
}

VersionFile readVersionFile (const juce::File& file)
{
    VersionFile result;
    if (! isRegularFile (file) || file.getSize() > kMaxVersionFileBytes)
        return result;
    const auto xml = parseUntrustedXml (file.loadFileAsString());
    if (xml == nullptr)
        return result;

    result.parsed = true;
    result.isSession = xml->getTagName().equalsIgnoreCase ("KDSESSION");
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        if (xml->getAttributeName (i) == "audioFile")
        {
            result.audioFile = xml->getAttributeValue (i);
            break;
        }
    result.trimA = finiteAttribute (*xml, "trimA");
    result.trimB = finiteAttribute (*xml, "trimB");
    if (const auto* rig = xml->getFirstChildElement())
        result.rigText = rig->toString();
    return result;
}
} // namespace kd
