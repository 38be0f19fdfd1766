/*
 * Builds the settings panel as five captioned rows: three audio-device boxes filled from the app's
 * device manager, and the autosave interval and backup count, which go out through the callback. A
 * change in a device box runs applyDevice, which applies the new setup, sets busy and queues
 * refreshDevice. refreshDevice refills the boxes without notifications and clears busy.
 * openSettingsWindow fills a new panel once before showing it, hands it to a dialog that owns it,
 * then restores the panel's size.
 */
#include "KDSettings.h"

#include "shell/AppHolder.h"

namespace
{
// One autosave menu entry: the combo-box item id, its label and the interval in seconds it stands
// for.
struct AutosaveChoice
{
    int id;
    const char* text;
    int seconds;
};

// The ids must stay 1..5 in array order: secondsForItem indexes this array by id − 1, and
// autosaveItemFor falls back to id 1.
constexpr AutosaveChoice autosaveChoices[] { { 1, "60 seconds", 60 },
                                             { 2, "5 minutes", 300 },
                                             { 3, "10 minutes", 600 },
                                             { 4, "15 minutes", 900 },
                                             { 5, "30 minutes", 1800 } };

// Each row is 44 px: a 16 px caption, a 24 px control, and 4 px left below. Five rows plus the 8
// px gap and two 16 px margins come to 260 of the 300 px height.
constexpr int margin = 16;
constexpr int rowHeight = 44;
constexpr int captionHeight = 16;
constexpr int controlHeight = 24;
constexpr int gapBeforeAutosave = 8;
} // namespace

KDSettings::KDSettings (Callback callbackToUse, int autosaveSeconds, int backupsKept)
    : callback (std::move (callbackToUse))
{
    const std::pair<juce::Label*, const char*> captions[] { { &outputCaption, "OUTPUT DEVICE" },
                                                            { &rateCaption, "SAMPLE RATE" },
                                                            { &bufferCaption, "BUFFER SIZE" },
                                                            { &autosaveCaption, "AUTOSAVE EVERY" },
                                                            { &backupsCaption, "BACKUPS KEPT" } };
    for (auto [label, text] : captions)
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (juce::FontOptions (12.0f, juce::Font::bold));
        label->setColour (juce::Label::textColourId, juce::Colour (0xff8a8f95));
        addAndMakeVisible (*label);
    }
    for (auto* box : { &outputBox, &rateBox, &bufferBox, &autosaveBox })
        addAndMakeVisible (*box);
    addAndMakeVisible (backupsField);

    for (const auto& choice : autosaveChoices)
        autosaveBox.addItem (choice.text, choice.id);
    // An interval not in the list selects item 1. For example, 120 s shows "60 seconds". Nothing
    // is notified, so opening reports nothing.
    autosaveBox.setSelectedId (autosaveItemFor (autosaveSeconds), juce::dontSendNotification);

    // At most three digits, so the text parses to 0..999. An empty field or 0 is raised to 1 when
    // pushed.
    backupsField.setInputRestrictions (3, "0123456789");
    backupsField.setJustification (juce::Justification::centredLeft);
    backupsField.setEscapeAndReturnKeysConsumed (false); // Escape closes the window, also from the field
    // The stored count is clamped the same way push clamps it, so a stored 0 shows as 1.
    backupsField.setText (juce::String (juce::jlimit (1, 999, backupsKept)), false);

    // Handlers are attached only after the initial values are set, so building the panel never
    // calls back.
    autosaveBox.onChange = [this] { push(); };
    backupsField.onTextChange = [this] { push(); };
    // refreshDevice fills these boxes without notifications, so only a choice made in a box
    // reaches applyDevice.
    for (auto* box : { &outputBox, &rateBox, &bufferBox })
        box->onChange = [this] { applyDevice(); };
}

KDSettings::~KDSettings() = default;

int KDSettings::autosaveItemFor (int seconds)
{
    for (const auto& choice : autosaveChoices)
        if (choice.seconds == seconds)
            return choice.id;
    return 1;
}

// Ids outside 1..5 are clamped, including 0 for no selection. Id 0 gives the first entry's 60 s,
// and id 9 gives 1800 s.
int KDSettings::secondsForItem (int itemId) { return autosaveChoices[juce::jlimit (1, 5, itemId) - 1].seconds; }

void KDSettings::paint (juce::Graphics& g) { g.fillAll (juce::Colour (background)); }

void KDSettings::resized()
{
    auto area = getLocalBounds().reduced (margin);
    const auto row = [&area] (juce::Label& caption, juce::Component& control)
    {
        auto r = area.removeFromTop (rowHeight);
        caption.setBounds (r.removeFromTop (captionHeight));
        control.setBounds (r.removeFromTop (controlHeight));
    };
    row (outputCaption, outputBox);
    row (rateCaption, rateBox);
    row (bufferCaption, bufferBox);
    // This gap separates the device rows from the session rows.
    area.removeFromTop (gapBeforeAutosave);
    row (autosaveCaption, autosaveBox);
    row (backupsCaption, backupsField);
}

void KDSettings::push()
{
    const auto seconds = secondsForItem (autosaveBox.getSelectedId());
    // Both values are read on every change, so each report carries the pair. Empty text parses to
    // 0, which is raised to 1.
    const auto backups = juce::jlimit (1, 999, backupsField.getText().getIntValue());
    if (callback)
        callback (seconds, backups);
}

void KDSettings::refreshDevice()
{
    // Clearing without notification keeps the emptying from triggering applyDevice.
    for (auto* box : { &outputBox, &rateBox, &bufferBox })
        box->clear (juce::dontSendNotification);

    // With no device manager, the three boxes stay empty, but busy is still cleared below.
    if (auto* devices = kd::app::deviceManager())
    {
        const auto setup = devices->getAudioDeviceSetup();
        if (auto* type = devices->getCurrentDeviceTypeObject())
        {
            const auto names = type->getDeviceNames (false);
            // Each item id is the name's index + 1, even where empty names are skipped, so
            // applyDevice and the selection below can map ids back to positions.
            for (int i = 0; i < names.size(); ++i)
                if (names[i].isNotEmpty())
                    outputBox.addItem (names[i], i + 1);
            if (const int at = names.indexOf (setup.outputDeviceName); at >= 0 && names[at].isNotEmpty())
                outputBox.setSelectedId (at + 1, juce::dontSendNotification);
        }

        if (auto* device = devices->getCurrentAudioDevice())
        {
            const auto rates = device->getAvailableSampleRates();
            for (int i = 0; i < rates.size(); ++i)
            {
                rateBox.addItem (juce::String (rates[i]) + " Hz", i + 1);
                // Rates are doubles, so the current rate is matched approximately, not exactly.
                if (juce::approximatelyEqual (rates[i], device->getCurrentSampleRate()))
                    rateBox.setSelectedId (i + 1, juce::dontSendNotification);
            }
            const auto sizes = device->getAvailableBufferSizes();
            for (int i = 0; i < sizes.size(); ++i)
            {
                bufferBox.addItem (juce::String (sizes[i]) + " samples", i + 1);
                if (sizes[i] == device->getCurrentBufferSizeSamples())
                    bufferBox.setSelectedId (i + 1, juce::dontSendNotification);
            }
        }
    }
    // busy is cleared only after the refill, so applyDevice stays off until the boxes show what
    // the device now runs.
    busy = false;
}

void KDSettings::applyDevice()
{
    auto* devices = kd::app::deviceManager();
    // While busy, a change is still waiting for its refresh; the box values may be stale, so
    // nothing is applied.
    if (busy || devices == nullptr)
        return;

    auto setup = devices->getAudioDeviceSetup();
    // Id 0 means no selection, so the manager's current output name is kept.
    if (outputBox.getSelectedId() != 0)
        setup.outputDeviceName = outputBox.getText();
    if (auto* device = devices->getCurrentAudioDevice())
    {
        const auto rates = device->getAvailableSampleRates();
        // Ids were index + 1 in the device's lists when the boxes were filled. An id outside the
        // present list leaves the setup's value.
        if (const int i = rateBox.getSelectedId() - 1; i >= 0 && i < rates.size())
            setup.sampleRate = rates[i];
        const auto sizes = device->getAvailableBufferSizes();
        if (const int i = bufferBox.getSelectedId() - 1; i >= 0 && i < sizes.size())
            setup.bufferSize = sizes[i];
    }
    // A setup the device refuses leaves it as the manager chooses: the refresh shows that.
    devices->setAudioDeviceSetup (setup, true);

    // Set after the apply and before the queued refresh. Further box changes are ignored until
    // refreshDevice clears it.
    busy = true;
    // The window may be closed before the queued call runs; the SafePointer is then null and the
    // refresh is skipped.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<KDSettings> (this)]
    {
        if (safe != nullptr)
            safe->refreshDevice();
    });
}

namespace kd
{
void openSettingsWindow (juce::Component::SafePointer<juce::DialogWindow>& window, KDSettings::Callback callback,
                         int autosaveSeconds, int backupsKept)
{
    // An open window is only brought to front. The callback and values passed this time are not
    // used.
    if (window != nullptr)
    {
        window->toFront (true);
        return;
    }

    auto content = std::make_unique<KDSettings> (std::move (callback), autosaveSeconds, backupsKept);
    // Filled before showing, so the boxes already hold the running device's choices when the
    // window appears.
    content->refreshDevice();
    content->setSize (KDSettings::width, KDSettings::height);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "KELDRA Settings";
    options.dialogBackgroundColour = juce::Colour (KDSettings::background);
    // The dialog owns the panel from here and deletes it when it closes.
    options.content.setOwned (content.release());
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    // The caller's weak reference now tracks the window, so the next call finds it open.
    window = options.launchAsync();

    // The framework sizes the window around its own title bar before it switches to the native
    // one, which leaves the content larger than asked: give it its size back and centre again.
    window->setContentComponentSize (KDSettings::width, KDSettings::height);
    window->centreWithSize (window->getWidth(), window->getHeight());
}
} // namespace kd
