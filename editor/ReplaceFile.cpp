/*
 * Replaces a file through a temporary file beside it, checking the stream's status and the written
 * size before the swap.
 */
#include "ReplaceFile.h"

namespace kd
{
bool replaceFileWithText (const juce::File& file, const juce::String& text)
{
    const auto bytes = text.getNumBytesAsUTF8();
    juce::TemporaryFile temp (file);
    {
        // The stream has its own scope, so it is closed before the size is read and the file is
        // moved.
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        out.write (text.toRawUTF8(), bytes);
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    if (temp.getFile().getSize() != static_cast<juce::int64> (bytes))
        return false;
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace kd
