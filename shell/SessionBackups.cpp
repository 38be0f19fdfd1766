/*
 * Writes numbered backups of a named session into its "Session File Backups" folder and prunes
 * older ones. It scans the folder for backups under the session's legal name, then writes the
 * number just above the highest one found. Only backups numbered from backupFloor upward count
 * toward the keep limit; backupFloor is set from the first number written while it is below 1.
 */
#include "StandaloneShell.h"

#include "SessionNames.h"
#include "common/CheckedWrite.h"

#include <set>

namespace
{
// The backup number in a file name "<legal>.<1 to 3 digits>.kdsession", or 0 when the name is
// not one of this version's backups.
int backupNumber (const juce::String& fileName, const juce::String& legal)
{
    if (! fileName.endsWith (".kdsession"))
        return 0;
    // This drops the 10 characters of ".kdsession"; for example, "Song.007.kdsession" with legal
    // "Song" gives 7.
    const auto stem = fileName.dropLastCharacters (10);
    const int dot = stem.lastIndexOfChar ('.');
    if (dot <= 0 || stem.substring (0, dot) != legal)
        return 0;
    const auto digits = stem.substring (dot + 1);
    if (digits.isEmpty() || digits.length() > 3 || ! digits.containsOnly ("0123456789"))
        return 0;
    return digits.getIntValue();
}
} // namespace

void StandaloneShell::writeBackup (const juce::String& rigText, int keep)
{
    if (sessionName.isEmpty())
        return;
    const auto folder = folderFor (sessionFolder).getChildFile ("Session File Backups");
    if (! folder.createDirectory())
        return;

    const auto legal = kd::session::legalName (sessionName);
    std::set<int> inUse;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.kdsession"))
        if (const int n = backupNumber (file.getFileName(), legal); n >= 1)
            inUse.insert (n);

    // Numbers stop at 999, so once 999 exists, each new backup overwrites it.
    const int next = std::min (inUse.empty() ? 1 : *inUse.rbegin() + 1, 999);
    if (backupFloor < 1)
        backupFloor = next;

    const auto nameOf = [&] (int n) { return legal + "." + juce::String (n).paddedLeft ('0', 3) + ".kdsession"; };
    if (! kd::writeTextChecked (folder.getChildFile (nameOf (next)), sessionXml (rigText)->toString()).ok)
        return;
    inUse.insert (next);

    const auto kept = (size_t) std::clamp (keep, 1, 999);
    std::vector<int> since (inUse.lower_bound (backupFloor), inUse.end());
    // Deletes the lowest numbers from the floor upward until at most kept remain; this loop never
    // deletes backups below the floor.
    for (size_t i = 0; i + kept < since.size(); ++i)
        folder.getChildFile (nameOf (since[i])).deleteFile();
}
