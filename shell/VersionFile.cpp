/*
 * Reads a version or backup file into a VersionFile. The file is read with a size cap and parsed
 * with the guarded parser, then the audio path, trims and rig text are taken from the root
 * element. A failed read or parse, or an overlong path, gives the default unparsed result.
 */
#include "VersionFile.h"

#include "common/FiniteNumber.h"
#include "common/UntrustedXml.h"

namespace kd
{
namespace
{
    constexpr juce::int64 kMaxVersionFileBytes = 1 << 20;
    // PATH_MAX: no longer path names a file, and every text here goes on to the page.
    constexpr size_t kMaxAudioPathBytes = 4096;

    double finiteAttribute (const juce::XmlElement& xml, const char* name)
    {
        return finiteNumber (xml.getStringAttribute (name)).value_or (0.0);
    }
} // namespace

VersionFile readVersionFile (const juce::File& file)
{
    VersionFile result;
    const auto read = readRegularFile (file, kMaxVersionFileBytes);
    const auto xml = read.ok() ? parseUntrustedXml (read.text()) : nullptr;
    if (xml == nullptr)
        return result;

    result.parsed = true;
    result.isSession = xml->getTagName().equalsIgnoreCase ("KDSESSION");
    // The first attribute with that exact name wins; any later one is ignored.
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        if (xml->getAttributeName (i) == "audioFile")
        {
            result.audioFile = xml->getAttributeValue (i);
            break;
        }
    // Returning {} instead of result also clears parsed, so an overlong path counts the same as an
    // unreadable file.
    if (result.audioFile.getNumBytesAsUTF8() > kMaxAudioPathBytes)
        return {};
    result.trimA = finiteAttribute (*xml, "trimA");
    result.trimB = finiteAttribute (*xml, "trimB");
    if (const auto* rig = xml->getFirstChildElement())
        result.rigText = rig->toString();
    return result;
}
} // namespace kd
