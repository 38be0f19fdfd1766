#include "StandaloneShell.h"

#include "AudioImport.h"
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
    finishFlatCopies();
    std::vector<std::pair<juce::File, juce::File>> copies; // the audio and its moved session's folder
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
        if (audio.isNotEmpty() && juce::File::isAbsolutePath (audio))
            copies.emplace_back (juce::File::createFileWithoutCheckingPath (audio), dest);
    }
    if (copies.empty())
        return;
    // The copy lands in Imports whole or not at all, so a session opened meanwhile loads the
    // audio where it is. The probe refuses a FIFO or a device without opening it.
    flatCopyThread = std::thread ([this, copies = std::move (copies)]
    {
        // What a copy must leave free: the disk is the user's, and no one asked for this copy.
        constexpr juce::int64 roomToSpare = juce::int64 (1) << 30;
        for (const auto& [source, session] : copies)
        {
            if (exportCancel.load())
                return;
            juce::String kept;
            if (const auto probe = kd::probeImport (source); probe.refusal.isNotEmpty())
                kept = "the import refuses it (" + probe.refusal + ")";
            else if (bytesFreeOn (session) - source.getSize() < roomToSpare)
                kept = "too little room on the disk";
            else
            {
                const auto imports = session.getChildFile ("Imports");
                imports.createDirectory();
                if (const auto copied = kd::copyFileChecked (source, imports.getChildFile (kd::session::legalName (source.getFileName())), &exportCancel);
                    ! copied.ok && ! exportCancel.load())
                    kept = "copy failed (" + copied.reason() + ")";
            }
            if (kept.isNotEmpty())
                kd::Log::get().write ("EVENT  moved session kept its audio where it is - " + kept + ": " + source.getFullPathName());
        }
    });
}

void StandaloneShell::finishFlatCopies()
{
    if (flatCopyThread.joinable())
        flatCopyThread.join();
}
