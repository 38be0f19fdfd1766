#include "editor/EditorServices.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
bool pumpUntil (const std::function<bool()>& done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    return true;
}

juce::Button* buttonNamed (juce::Component& box, const juce::String& text)
{
    for (auto* child : box.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
            return b;
    return nullptr;
}
} // namespace

// A real box on the display: each button answers its own position, and a box closed without a
// button (Escape, or the window manager's close) answers the last, where callers put Cancel. The
// unsaved-changes prompt and the Revert box, as the session flows show them.
TEST (DesktopServices, MessageBoxesAnswerThePositionOfTheButtonPressed)
{
    const kd::EditorServices::MessageBox boxes[] = {
        { juce::MessageBoxIconType::WarningIcon, "KELDRA", "Save changes to \"Song\" before closing it?", { "Save", "Don't Save", "Cancel" } },
        { juce::MessageBoxIconType::QuestionIcon, "Revert to Saved", "Go back to the last saved state of \"Song\"?", { "Revert", "Cancel" } },
    };
    for (const auto& shown : boxes)
    {
        for (int press = 0; press <= shown.buttons.size() + 1; ++press)
        {
            const auto& buttons = shown.buttons;
            SCOPED_TRACE (shown.title + " " + juce::String (press));
            auto services = kd::desktopServices();
            int answer = -1;
            services->showMessageBox (shown, [&answer] (int index) { answer = index; });

            juce::Component* box = nullptr;
            ASSERT_TRUE (pumpUntil ([&box]
            {
                box = juce::ModalComponentManager::getInstance()->getModalComponent (0);
                return box != nullptr && box->isShowing();
            }, 5000));

            if (press < buttons.size())
            {
                auto* button = buttonNamed (*box, buttons[press]);
                ASSERT_NE (button, nullptr);
                button->triggerClick();
            }
            else if (press == buttons.size())
            {
                EXPECT_TRUE (box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
            }
            else
            {
                // What the window's peer does when the window manager asks it to close.
                ASSERT_NE (box->getPeer(), nullptr);
                box->getPeer()->handleUserClosingWindow();
            }
            ASSERT_TRUE (pumpUntil ([&answer] { return answer >= 0; }, 5000));
            EXPECT_EQ (answer, std::min (press, buttons.size() - 1));
        }
    }
}
