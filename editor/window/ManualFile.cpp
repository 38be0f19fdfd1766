/*
 * Places the bundled manual in a folder only the user can use and opens it. The folder is created,
 * or narrowed to 0700. The resource is written through a checked write, and the path is handed to
 * the launch function. When the write fails but an earlier copy remains, that copy is opened
 * instead.
 */
#include "ManualFile.h"

#include "common/CheckedWrite.h"

#include <sys/stat.h>

namespace kd::manual
{
namespace
{
    // Made owner-only, and made so again when it exists with wider rights.
    bool makePrivateFolder (const juce::File& folder)
    {
        // mkdir creates one level only, so the parent must exist first.
        if (! folder.getParentDirectory().createDirectory())
            return false;
        const auto path = folder.getFullPathName();
        // An existing entry is accepted here; the lstat check below decides whether it will do.
        if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat info{};
        // lstat does not follow links, so a link at the folder's name is refused, as is a folder
        // another user owns.
        if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::getuid())
            return false;
        return (info.st_mode & 0777) == 0700 || ::chmod (path.toRawUTF8(), 0700) == 0;
    }
} // namespace

juce::File fileBelow (const juce::File& cacheRoot)
{
    return cacheRoot.getChildFile ("Ostrel").getChildFile ("KELDRA-manual.html");
}

Opened open (const juce::File& cacheRoot, const void* resource, size_t resourceBytes,
             const std::function<void (const juce::String&)>& launch)
{
    const auto file = fileBelow (cacheRoot);
    Opened result;
    result.file = file;

    const auto folderOk = makePrivateFolder (file.getParentDirectory());
    // A failed folder check opens nothing, not even an older copy.
    if (folderOk && writeFileChecked (file, resource, resourceBytes).ok)
        result.what = Opened::What::written;
    else if (folderOk && file.existsAsFile())
        result.what = Opened::What::olderCopy;
    else
        return result;

    if (launch)
        launch (file.getFullPathName());
    return result;
}
} // namespace kd::manual
