/*
 * Holds the app's session state and maps session and version names to folders and files under one
 * sessions root, always through legalName. Construction registers formats, fixes the root, sweeps
 * partial writes and moves flat-layout sessions. Destruction flags cancellation before joining the
 * bounce worker and waiting for the flat copies. Saving wraps the rig text in KDSESSION XML and
 * writes it with a checked write; newSession only picks names and resets state.
 */
#include "StandaloneShell.h"

#include "SessionNames.h"
#include "common/CheckedWrite.h"
#include "common/UserFolders.h"
#include "processor/ChainProcessor.h"
#include "processor/ReelStore.h"

StandaloneShell::StandaloneShell()
    : renderAllocator (kd::ReelStore::allocateOnHeap)
{
    formatManager.registerBasicFormats();
    // Called only so the function-local root is built before the sweep and the move below use it.
    sessionsRootRef();
    removeLeftoverWrites();
    moveFlatSessions();
}

void StandaloneShell::removeLeftoverWrites()
{
    // The fixed app folders come first. Then each session folder directly under the root and its
    // three sub-folders are swept, because the directory search is not recursive.
    for (const auto& folder : { kd::folders::config(), kd::folders::config().getChildFile ("Ostrel"),
                                kd::folders::cache().getChildFile ("Ostrel"), ChainProcessor::presetDirRef(),
                                kd::folders::music().getChildFile ("KELDRA/Bounces") })
        kd::removeLeftoverWrites (folder);
    for (const auto& session : sessionsRootRef().findChildFiles (juce::File::findDirectories, false, "*"))
    {
        kd::removeLeftoverWrites (session);
        for (auto* sub : { "Imports", "Bounces", "Session File Backups" })
            kd::removeLeftoverWrites (session.getChildFile (sub));
    }
}

StandaloneShell::~StandaloneShell()
{
    // Set before the join, so a running worker can stop early instead of the destructor waiting
    // for the whole render.
    exportCancel = true;
    if (exportThread.joinable())
        exportThread.join();
    finishFlatCopies();
}

StandaloneShell* StandaloneShell::of (ChainProcessor& processor) { return dynamic_cast<StandaloneShell*> (processor.player.get()); }

const StandaloneShell* StandaloneShell::of (const ChainProcessor& processor)
{
    return dynamic_cast<const StandaloneShell*> (processor.player.get());
}

const juce::File& StandaloneShell::sessionsRootRef()
{
    static const juce::File root = kd::folders::music().getChildFile ("KELDRA").getChildFile ("Sessions");
    return root;
}

juce::File StandaloneShell::folderFor (const juce::String& folderName)
{
    return sessionsRootRef().getChildFile (kd::session::legalName (folderName));
}

juce::File StandaloneShell::fileFor (const juce::String& folderName, const juce::String& versionName)
{
    return folderFor (folderName).getChildFile (kd::session::legalName (versionName) + ".kdsession");
}

juce::File StandaloneShell::sessionFileIn (const juce::File& folder)
{
    // The folder's own version shares its name, as in Song/Song.kdsession. Failing that, a lone
    // .kdsession is taken, and two or more give no file.
    const auto own = folder.getChildFile (folder.getFileName() + ".kdsession");
    if (own.existsAsFile())
        return own;
    const auto all = folder.findChildFiles (juce::File::findFiles, false, "*.kdsession");
    return all.size() == 1 ? all[0] : juce::File();
}

juce::String StandaloneShell::suggestedNewName()
{
    return "(" + juce::Time::getCurrentTime().formatted ("%y-%m-%d") + ") KELDRA Session";
}

juce::String StandaloneShell::displayName (const juce::String& folder, const juce::String& version)
{
    // Folder "Song" with version "Song take 2" shows "Song / Song take 2"; a version named like
    // its folder shows just "Song".
    return folder == version ? folder : folder + " / " + version;
}

std::unique_ptr<juce::XmlElement> StandaloneShell::sessionXml (const juce::String& rigText) const
{
    // Audio kept from a failed load is written back only while no other audio is loaded, so a save
    // keeps its path and trims.
    const bool kept = audioPath.isEmpty() && keptAudio.path.isNotEmpty();
    auto xml = std::make_unique<juce::XmlElement> ("KDSESSION");
    xml->setAttribute ("audioFile", kept ? keptAudio.path : audioPath);
    xml->setAttribute ("trimA", kept ? keptAudio.trimA : trimA);
    xml->setAttribute ("trimB", kept ? keptAudio.trimB : trimB);
    // Our own text, so the framework's parser may read it directly.
    if (auto rig = juce::parseXML (rigText))
        xml->addChildElement (rig.release());
    return xml;
}

bool StandaloneShell::saveSession (const juce::String& rigText)
{
    if (sessionName.isEmpty())
        return false;
    const auto folder = folderFor (sessionFolder);
    folder.createDirectory();
    for (auto* sub : { "Imports", "Bounces", "Session File Backups" })
        folder.getChildFile (sub).createDirectory();
    // A failed save leaves the old file whole.
    return kd::writeTextChecked (fileFor (sessionFolder, sessionName), sessionXml (rigText)->toString()).ok;
}

void StandaloneShell::newSession (const juce::String& name)
{
    auto base = name.trim();
    if (base.isEmpty())
        base = "Session " + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H.%M.%S");

    // A name is free when no folder of its legal name exists. The version takes the same name, so
    // a new session's file is Folder/Folder.kdsession, the file sessionFileIn tries first.
    const auto chosen = kd::session::firstFreeName (base, [] (const juce::String& n) { return folderFor (n).exists(); });
    sessionFolder = chosen;
    sessionName = chosen;
    clearFile();
    keptAudio = {};
    backupFloor = 0;
    saved = false;
}
