#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The app's "KELDRA Settings" window content: the audio output device, sample rate and buffer
// size (app only, through the wrapper's device manager), how often a session is backed up and how
// many backups are kept. It reports the last two through its callback on every change, never on
// opening.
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

    // App: fills the device boxes from the audio device as it runs now, and clears the busy flag.
    void refreshDevice();
    // App: applies the device boxes to the audio device, then refreshes them once it has settled;
    // does nothing while a change is still being applied.
    void applyDevice();

    // The autosave item shown for a stored interval: an interval not in the list shows the first.
    static int autosaveItemFor (int seconds);
    static int secondsForItem (int itemId);

private:
    Callback callback;
    juce::Label outputCaption, rateCaption, bufferCaption, autosaveCaption, backupsCaption;

public:
    juce::ComboBox outputBox, rateBox, bufferBox, autosaveBox;
    juce::TextEditor backupsField;

    // Set from a device change until the boxes have been refilled.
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
