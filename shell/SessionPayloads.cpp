/*
 * Builds the var payloads the editor sends to the page from the shell's fields: the session
 * summary, the sessions list serialised to JSON text, and the stored wave overview. Each call
 * wraps a new DynamicObject in the var it returns.
 */
#include "SessionPayloads.h"

#include "StandaloneShell.h"

namespace kd::payload
{
juce::var session (const StandaloneShell& shell)
{
    const bool named = shell.sessionName.isNotEmpty();
    // The file's length in seconds at its own rate, which stands in for trimB while trimB is 0
    // (trimmed to the end); a zero rate gives 0 instead of a division by zero.
    const double fileLength = shell.fileRate > 0.0 ? shell.fileAudio.getNumSamples() / shell.fileRate : 0.0;
    auto* o = new juce::DynamicObject();
    o->setProperty ("name", named ? StandaloneShell::displayName (shell.sessionFolder, shell.sessionName) : juce::String());
    o->setProperty ("version", shell.sessionName);
    o->setProperty ("folder", shell.sessionFolder);
    o->setProperty ("hasFile", shell.audioPath.isNotEmpty());
    o->setProperty ("file", juce::File::createFileWithoutCheckingPath (shell.audioPath).getFileName());
    o->setProperty ("sr", shell.fileRate);
    // The playback copy's length in seconds: 96000 samples at a playRate of 48000 give 2.0.
    o->setProperty ("dur", shell.playRate > 0.0 ? (double) shell.playLength.load() / shell.playRate : 0.0);
    o->setProperty ("trimA", shell.trimA);
    o->setProperty ("trimB", shell.trimB > 0.0 ? shell.trimB : fileLength);
    return juce::var (o);
}

juce::var sessions (const StandaloneShell& shell)
{
    juce::Array<juce::var> list;
    for (const auto& row : shell.listSessions())
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", row.name);
        o->setProperty ("key", row.key);
        o->setProperty ("folder", row.folder);
        o->setProperty ("version", row.version);
        o->setProperty ("file", row.file);
        o->setProperty ("date", juce::Time (row.date).formatted ("%Y-%m-%d %H:%M"));
        list.add (juce::var (o));
    }
    auto* o = new juce::DynamicObject();
    o->setProperty ("json", juce::JSON::toString (juce::var (list)));
    return juce::var (o);
}

juce::var wave (const StandaloneShell& shell)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("json", shell.waveJson);
    return juce::var (o);
}
} // namespace kd::payload
