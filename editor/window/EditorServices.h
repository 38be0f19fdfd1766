#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kd
{
// What the editor asks of the desktop, in one place so that tests can stand in for it.
// Message thread only.
class EditorServices
{
public:
    struct MessageBox
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::String title, text;
        juce::StringArray buttons; // in the order shown; a box closed without a button answers the last
    };

    struct FileRequest
    {
        juce::String title;
        juce::File start;
        juce::String patterns;   // as juce::FileChooser takes them, "*.wav;*.aif"
        bool saving = false;
    };

    virtual ~EditorServices() = default;

    virtual void copyText (const juce::String& text) = 0;
    virtual juce::String pasteText() = 0;

    // Answers with the chosen button's position in box.buttons (0 for the first).
    virtual void showMessageBox (const MessageBox& box, std::function<void (int)> answer) = 0;

    // Answers with the chosen file, or a default File when cancelled. Opening one replaces the
    // one still open.
    virtual void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> answer) = 0;

    // Opens an address, a file or a folder with the desktop's default program.
    virtual bool open (const juce::String& text) = 0;
};

// The real desktop: the X clipboard, the app's message boxes and file choosers, and our launcher.
std::unique_ptr<EditorServices> desktopServices();
} // namespace kd
