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
// button (Escape) answers the last, where callers put Cancel.
TEST (DesktopServices, MessageBoxesAnswerThePositionOfTheButtonPressed)
{
    const juce::StringArray buttons { "Save", "Don't Save", "Cancel" };
    for (int press = 0; press <= buttons.size(); ++press)
    {
        SCOPED_TRACE (press);
        auto services = kd::desktopServices();
        int answer = -1;
        services->showMessageBox ({ juce::MessageBoxIconType::QuestionIcon, "KELDRA", "Save the session?", buttons },
                                  [&answer] (int index) { answer = index; });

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
        else
        {
            EXPECT_TRUE (box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        }
        ASSERT_TRUE (pumpUntil ([&answer] { return answer >= 0; }, 5000));
        EXPECT_EQ (answer, std::min (press, buttons.size() - 1));
    }
}
