#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// Writes text (UTF-8, no byte-order mark) beside the file and moves it into place only when every
// byte reached the disk. JUCE's own writers miss a short write (a full disk, a size limit), so a
// failed write could leave a cut-off file in place of the old one; here the old file stays.
bool replaceFileWithText (const juce::File& file, const juce::String& text);
} // namespace kd
