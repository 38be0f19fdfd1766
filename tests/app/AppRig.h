#pragma once

#include "editor/EditorRig.h"

#include "common/SettingsFileSave.h"
#include "common/UserFolders.h"
#include "common/Version.h"
#include "shell/AppHolder.h"
#include "shell/AppSettingsFile.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace approg
{
// The one temporary home of this process, with the ALSA null device as its default.
inline TempHome& home()
{
    static TempHome h;
    static const bool device = h.dir().getChildFile (".asoundrc").replaceWithText ("pcm.!default { type null }\n");
    (void) device;
    return h;
}

// The app's settings file, where the app puts it.
inline juce::File settingsFile() { return kd::folders::config().getChildFile (juce::String ("KELDRA ") + kd::kVersionText + ".settings"); }

// A value as the file on disk holds it now.
inline juce::String onDisk (const juce::String& key)
{
    juce::PropertiesFile file (settingsFile(), {});
    return file.getValue (key);
}

// The wrapper's holder on the null device with the app's settings file, and an editor over its
// processor on the recording transport. Every case starts from no settings file.
class AppRig : public testing::Test
{
protected:
    AppRig()
    {
        home();
        settingsFile().deleteFile();
        // Nothing listens there: the editor's update check fails at once and reaches no network.
        kd::EditorSettings::write ("kdUpdateBase", "http://127.0.0.1:9");
    }

    ~AppRig() override
    {
        closeEditor();
        holder.reset();
        settingsFile().deleteFile();
    }

    void startHolder()
    {
        ASSERT_EQ (holder, nullptr);
        holder = std::make_unique<juce::StandalonePluginHolder> (new juce::PropertiesFile (settingsFile(), {}), true);
    }

    // The holder over the settings file as the app opens it.
    void startHolderAsTheAppDoes()
    {
        ASSERT_EQ (holder, nullptr);
        appSettings = kd::app::openSettingsFile (kd::app::settingsOptions());
        holder = std::make_unique<juce::StandalonePluginHolder> (appSettings.get(), false);
    }

    // The holder writes the device setup as it goes; then its settings file is saved, by the
    // checked writer when the app opened it.
    void stopHolder()
    {
        closeEditor();
        holder.reset();
        if (appSettings != nullptr)
            kd::saveSettingsFile (*appSettings, "app settings at quit");
        appSettings.reset();
    }

    ChainProcessor& processor() { return *dynamic_cast<ChainProcessor*> (holder->processor.get()); }
    juce::PropertySet& settings() { return *holder->settings; }
    juce::AudioDeviceManager& devices() { return holder->deviceManager; }

    void openEditor()
    {
        auto fake = std::make_unique<editorrig::FakeServices>();
        services = fake.get();
        editor = std::make_unique<WebRackEditor> (processor(), [this] (const juce::WebBrowserComponent::Options&)
        {
            return std::unique_ptr<kd::PageTransport> (std::make_unique<editorrig::RecordingTransport> (sent));
        }, std::move (fake));
    }

    void closeEditor()
    {
        editor.reset();
        services = nullptr;
    }

    void page (const juce::String& name, const juce::var& payload = juce::var (new juce::DynamicObject()))
    {
        editor->dispatchPageEvent (name, payload);
    }

    juce::var last (const char* name) const { return editorrig::lastSent (sent, name); }

    juce::Array<juce::KeyPress> keysOf (juce::CommandID id)
    {
        return editor->commandManagerIfAny()->getKeyMappings()->getKeyPressesAssignedToCommand (id);
    }

    std::unique_ptr<juce::PropertiesFile> appSettings; // as the app owns it, when opened as the app does
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<WebRackEditor> editor;
    std::vector<editorrig::Sent> sent;
    editorrig::FakeServices* services = nullptr;
};
} // namespace approg
