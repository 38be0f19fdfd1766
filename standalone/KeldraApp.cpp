#include "AppWindow.h"
#include "CloseThroughMenus.h"

#include "common/SettingsFileSave.h"
#include "editor/window/CloseGuard.h"
#include "editor/window/EditedMark.h"
#include "shell/AppSettingsFile.h"

// The app: the framework's standalone application, with our window and our settings file.
class KeldraApp final : public juce::JUCEApplication
{
public:
    KeldraApp()
    {
        kd::useUtf8WindowTitles();
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // The file comes from disk: it passes the guarded reader before the wrapper reads it.
        settings = kd::app::openSettingsFile (kd::app::settingsOptions());
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            holder = createHolder();
            return;
        }
        window = std::make_unique<AppWindow> (getApplicationName(), createHolder());
        kd::hearCloseThroughMenus (*window);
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
        if (settings != nullptr)
            kd::saveSettingsFile (*settings, "app settings at quit (the device, the window and the rig)");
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
        if (settings == nullptr || ! settings->containsKey ("windowX") || ! settings->containsKey ("windowY"))
            return;
        settings->setValue ("windowX", settings->getIntValue ("windowX") - frame.getLeft());
        settings->setValue ("windowY", settings->getIntValue ("windowY") - frame.getTop());
    }

    std::unique_ptr<juce::StandalonePluginHolder> createHolder()
    {
        return std::make_unique<juce::StandalonePluginHolder> (settings.get(), false);
    }

    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
};

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new KeldraApp(); }
