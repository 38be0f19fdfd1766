#include "AppWindow.h"

#include "common/Log.h"
#include "common/SettingsFileSave.h"
#include "common/UntrustedXml.h"
#include "common/UserFolders.h"
#include "common/Version.h"
#include "editor/CloseGuard.h"
#include "editor/EditedMark.h"

namespace
{
// The wrapper's settings file comes from disk, and the framework's parser has no depth guard. A
// file the guarded reader refuses is set aside, kept under another name, so the app starts
// from defaults and nothing saved is lost.
void setAsideIfRefused (const juce::File& file)
{
    constexpr juce::int64 maxBytes = 4 * 1024 * 1024;
    if (! file.existsAsFile())
        return;
    if (file.getSize() <= maxBytes && kd::parseUntrustedXml (file.loadFileAsString()) != nullptr)
        return;

    const auto aside = file.getSiblingFile (file.getFileName() + ".refused");
    aside.deleteFile();
    const auto moved = file.moveFileTo (aside);
    kd::Log::get().write ("EVENT  app settings refused - " + (moved ? "set aside as \"" + aside.getFileName() + "\""
                                                                   : juce::String ("could not set it aside")));
}
} // namespace

// The app: the framework's standalone application, with our window and our settings file.
class KeldraApp final : public juce::JUCEApplication
{
public:
    KeldraApp()
    {
        kd::useUtf8WindowTitles();

        // "settings" without the dot: with one, the framework would take ".82" of the version
        // for the extension it replaces.
        juce::PropertiesFile::Options options;
        options.applicationName = juce::String ("KELDRA ") + kd::kVersionText;
        options.filenameSuffix = "settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = kd::folders::config().getFullPathName();
        options.doNotSave = true; // saved through the checked writer only
        setAsideIfRefused (options.getDefaultFile());
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            holder = createHolder();
            return;
        }
        window = std::make_unique<AppWindow> (getApplicationName(), createHolder());
        window->setVisible (true);
    }

    // The holder goes first: it writes the device setup only as it is destroyed.
    void shutdown() override
    {
        holder = nullptr;
        if (window != nullptr)
        {
            const auto frame = window->frame();
            window = nullptr;
            keepFrameCorner (frame);
        }
        if (auto* settings = appProperties.getUserSettings())
            kd::saveSettingsFile (*settings);
    }

    void systemRequestedQuit() override
    {
        if (KDCloseGuard::ask())
            return;

        if (holder != nullptr)
            holder->savePluginState();
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    // The wrapper keeps where the inside of the window was. A new window is placed before the
    // window manager has framed it, so the frame's corner lands on the place asked for: keep the
    // frame's corner, and the window opens where it was left instead of a title bar lower.
    void keepFrameCorner (const juce::BorderSize<int>& frame)
    {
        auto* settings = appProperties.getUserSettings();
        if (settings == nullptr || ! settings->containsKey ("windowX") || ! settings->containsKey ("windowY"))
            return;
        settings->setValue ("windowX", settings->getIntValue ("windowX") - frame.getLeft());
        settings->setValue ("windowY", settings->getIntValue ("windowY") - frame.getTop());
    }

    std::unique_ptr<juce::StandalonePluginHolder> createHolder()
    {
        return std::make_unique<juce::StandalonePluginHolder> (appProperties.getUserSettings(), false);
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
};

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new KeldraApp(); }
