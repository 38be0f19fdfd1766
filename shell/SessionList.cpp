#include "StandaloneShell.h"

#include "SessionNames.h"
#include "VersionFile.h"
#include "common/CheckedWrite.h"
#include "common/Log.h"

#include <vector>

juce::Array<StandaloneShell::SessionInfo> StandaloneShell::listSessions() const
{
    juce::Array<SessionInfo> rows;
    const auto folders = sessionsRootRef().findChildFiles (juce::File::findDirectories,
                                                           false, "*");
    for (const auto& folder : folders)
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.kdsession"))
        {
            SessionInfo row;
            row.folder = folder.getFileName();
            row.version = file.getFileNameWithoutExtension();
            row.name = displayName (row.folder, row.version);
            row.key = kd::session::legalName (row.folder) + "/" + kd::session::legalName (row.version);
            const auto read = kd::readVersionFile (file);
            row.file = read.audioFile.isEmpty() ? juce::String() : juce::File::createFileWithoutCheckingPath (read.audioFile).getFileName();
            row.date = file.getLastModificationTime().toMilliseconds();
            rows.add (row);
        }
    ByNewest order;
    rows.sort (order);
    return rows;
}

void StandaloneShell::moveFlatSessions()
{
    const auto& root = sessionsRootRef();
    if (! root.isDirectory())
        return;
    std::vector<std::pair<juce::File, juce::File>> copies;
    for (const auto& file : root.findChildFiles (juce::File::findFiles, false, "*.kdsession"))
    {
        // The folder and the file take the legal name, so that the list's key names the file.
        const auto legal = kd::session::legalName (file.getFileName().dropLastCharacters (10));
        const auto dest = root.getChildFile (legal);
        if (dest.exists() || ! dest.createDirectory())
            continue;
        const auto audio = kd::readVersionFile (file).audioFile;
        if (! file.moveFileTo (dest.getChildFile (legal + ".kdsession")))
            continue;
        // Only a regular file is copied: a FIFO or a device would block start-up or never end.
        const auto source = juce::File::createFileWithoutCheckingPath (audio);
        if (audio.isNotEmpty() && juce::File::isAbsolutePath (audio) && kd::isRegularFile (source))
        {
            const auto imports = dest.getChildFile ("Imports");
            if (imports.createDirectory())
                copies.emplace_back (source, imports.getChildFile (kd::session::legalName (source.getFileName())));
        }
    }
    if (copies.empty())
        return;
    // The copy lands in Imports whole or not at all, so a session opened meanwhile loads the
    // audio where it is.
    flatCopyThread = std::thread ([this, copies = std::move (copies)]
    {
        for (const auto& [source, target] : copies)
            if (const auto copied = kd::copyFileChecked (source, target, &exportCancel); ! copied.ok && ! exportCancel.load())
                kd::Log::get().write ("EVENT  moved session kept its audio where it is - copy failed (" + copied.reason() + "): "
                                      + source.getFullPathName());
    });
}

void StandaloneShell::finishFlatCopies()
{
    if (flatCopyThread.joinable())
        flatCopyThread.join();
}
