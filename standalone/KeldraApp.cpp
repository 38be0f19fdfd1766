#include "AppWindow.h"

#include "common/UserFolders.h"
#include "common/Version.h"
#include "editor/CloseGuard.h"
#include "editor/EditedMark.h"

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
        window = nullptr;
        appProperties.saveIfNeeded();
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
