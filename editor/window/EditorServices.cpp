/*
 * Backs EditorServices with the real desktop. Clipboard calls go straight to the framework's
 * system clipboard, message boxes to the app's own box and addresses to the launcher. File
 * requests go to an asynchronous file chooser, whose answer arrives later on the message thread.
 */
#include "EditorServices.h"

#include "KDMessageBox.h"
#include "Launcher.h"

namespace kd
{
namespace
{
    class DesktopServices final : public EditorServices
    {
    public:
        void copyText (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
        juce::String pasteText() override { return juce::SystemClipboard::getTextFromClipboard(); }

        void showMessageBox (const MessageBox& box, std::function<void (int)> answer) override
        {
            kd::showMessageBox (box.icon, box.title, box.text, box.buttons, std::move (answer));
        }

        void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> answer) override
        {
            // The chooser must outlive this call, because launchAsync returns before the user
            // answers, so it lives in the member until the next request.
            chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns);
            auto flags = juce::FileBrowserComponent::canSelectFiles
                         | (request.saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                           : juce::FileBrowserComponent::openMode);
            chooser->launchAsync (flags, [reply = std::move (answer)] (const juce::FileChooser& fc)
            {
                // An empty answer callback is allowed and is simply skipped.
                if (reply)
                    reply (fc.getResult());
            });
        }

        bool open (const juce::String& text) override { return launch (text); }

    private:
        std::unique_ptr<juce::FileChooser> chooser;
    };
} // namespace

std::unique_ptr<EditorServices> desktopServices() { return std::make_unique<DesktopServices>(); }
} // namespace kd
