#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The app's "KELDRA Settings" window content: the audio output device, sample rate and buffer
// size (filled by the app's device code), how often a session is backed up and how many backups
// are kept. It reports the last two through its callback on every change, never on opening.
class KDSettings final : public juce::Component
{
public:
    using Callback = std::function<void (int autosaveSeconds, int backupsKept)>;

    static constexpr int width = 420;
    static constexpr int height = 300;
    static constexpr juce::uint32 background = 0xff17191c;

    KDSettings (Callback callbackToUse, int autosaveSeconds, int backupsKept);
    ~KDSettings() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Reports the current choices through the callback.
    void push();

    // The autosave item shown for a stored interval: an interval not in the list shows the first.
    static int autosaveItemFor (int seconds);
    static int secondsForItem (int itemId);

private:
    Callback callback;
    juce::Label outputCaption, rateCaption, bufferCaption, autosaveCaption, backupsCaption;

public:
    juce::ComboBox outputBox, rateBox, bufferBox, autosaveBox;
    juce::TextEditor backupsField;

    // Set by the app's device code while a device change is being applied.
    bool busy = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSettings)
};

namespace kd
{
// Opens the settings window, or brings the open one to front. `window` is the editor's weak
// reference to it; the window deletes itself and its content when closed.
void openSettingsWindow (juce::Component::SafePointer<juce::DialogWindow>& window, KDSettings::Callback callback,
                         int autosaveSeconds, int backupsKept);
} // namespace kd
