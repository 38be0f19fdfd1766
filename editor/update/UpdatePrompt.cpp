/*
 * Turns a user's "Check for Updates…" request into one message box. checkNow starts the worker and
 * sets waiting. Each timer tick, once the worker has stopped, reads its last outcome, shows the
 * matching box and clears waiting, so the box appears once per request.
 */
#include "UpdatePrompt.h"

#include "common/Version.h"

namespace kd
{
void UpdatePrompt::checkNow (UpdateCheck& worker)
{
    if (! worker.hasServer())
    {
        show (juce::MessageBoxIconType::InfoIcon,
              "This build of KELDRA has no update server, so it cannot check for updates.");
        return;
    }
    // A check already running (the one the editor starts) answers as well as a new one.
    if (worker.startCheck() != UpdateCheck::Start::alreadyFound)
        waiting = true;
}

void UpdatePrompt::tick (const UpdateCheck& worker)
{
    if (! waiting || worker.isRunning())
        return;
    waiting = false;
    switch (worker.lastCheck())
    {
        case UpdateCheck::Outcome::newer:
            return;
        case UpdateCheck::Outcome::notNewer:
            show (juce::MessageBoxIconType::InfoIcon,
                  juce::String ("KELDRA ") + kVersionText
                      + " is the latest build.\n\nIf a newer one appears while the app is open, a banner will say so.");
            return;
        case UpdateCheck::Outcome::failed:
        // An outcome that is still none after the worker has stopped is reported like a failed
        // check.
        case UpdateCheck::Outcome::none:
            show (juce::MessageBoxIconType::WarningIcon, "KELDRA could not check for updates.\n\nTry again later.");
            return;
    }
}

void UpdatePrompt::show (juce::MessageBoxIconType icon, const juce::String& text)
{
    // The answer callback is left empty because the box only informs and its button result is
    // never read.
    EditorServices::MessageBox box;
    box.icon = icon;
    box.title = "KELDRA";
    box.text = text;
    box.buttons.add ("OK");
    services.showMessageBox (box, {});
}
} // namespace kd
