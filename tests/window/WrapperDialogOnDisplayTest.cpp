#include "editor/EditorRig.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
std::vector<juce::DialogWindow*> dialogsNamed (const juce::String& name)
{
    std::vector<juce::DialogWindow*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == name)
            found.push_back (w);
    return found;
}
} // namespace

// The settings event under a standalone wrapper that is not the app's (the editor runs as another
// wrapper type while a holder exists) opens the wrapper's own audio dialog; with no holder at all,
// nothing opens.
TEST (OnDisplayWrapperDialog, TheSettingsEventFallsBackToTheWrappersAudioDialog)
{
    editorrig::Rig rig (editorrig::Deliverable::plugin);
    auto holder = std::make_unique<juce::StandalonePluginHolder> (nullptr, false);

    rig.page ("kdOpenSettings");
    const auto dialogs = dialogsNamed ("Audio/MIDI Settings");
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_TRUE (dialogsNamed ("KELDRA Settings").empty());
    delete dialogs[0];

    holder.reset();
    rig.page ("kdOpenSettings");
    EXPECT_TRUE (dialogsNamed ("Audio/MIDI Settings").empty());
    EXPECT_TRUE (dialogsNamed ("KELDRA Settings").empty());
}
