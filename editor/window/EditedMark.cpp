/*
 * Puts the unsaved mark into the enclosing window's title, and switches only the character-type
 * locale to UTF-8 so Xlib keeps the mark.
 */
#include "EditedMark.h"

#include <clocale>

namespace kd
{
void showEditedMark (juce::Component& editor, bool edited)
{
    if (auto* window = editor.findParentComponentOfClass<juce::DocumentWindow>())
        window->setName (edited ? juce::String (juce::CharPointer_UTF8 ("KELDRA \xe2\x80\xa2")) : juce::String ("KELDRA"));
}

void useUtf8WindowTitles()
{
    if (std::setlocale (LC_CTYPE, "C.UTF-8") == nullptr)
        std::setlocale (LC_CTYPE, "C.utf8");
}
} // namespace kd
