#include "editor/window/EditorServices.h"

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

// The box the services opened, once it shows.
juce::Component* shownBox()
{
    juce::Component* box = nullptr;
    pumpUntil ([&box]
    {
        box = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        return box != nullptr && box->isShowing();
    }, 20000);
    return box != nullptr && box->isShowing() ? box : nullptr;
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

            auto* box = shownBox();
            ASSERT_NE (box, nullptr);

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
            ASSERT_TRUE (pumpUntil ([&answer] { return answer >= 0; }, 20000));
            EXPECT_EQ (answer, std::min (press, buttons.size() - 1));
        }
    }
}

// The boxes wear the page's dark card: its colour right into the corner the stock box covered with
// a large clipped icon, the icon whole inside, and the buttons left to right in the caller's order.
TEST (DesktopServices, MessageBoxesWearTheCardWithAWholeIconAndTheButtonsInOrder)
{
    const kd::EditorServices::MessageBox shown { juce::MessageBoxIconType::WarningIcon, "KELDRA",
                                                 "Save changes to \"Song\" before closing it?", { "Save", "Don't Save", "Cancel" } };
    auto services = kd::desktopServices();
    int answer = -1;
    services->showMessageBox (shown, [&answer] (int index) { answer = index; });
    auto* box = shownBox();
    ASSERT_NE (box, nullptr);

    const auto picture = box->createComponentSnapshot (box->getLocalBounds());
    const juce::Colour card (0xff17191c);
    for (const auto& p : { juce::Point<int> (3, 3), juce::Point<int> (12, 8), juce::Point<int> (box->getWidth() - 4, 3) })
        EXPECT_EQ (picture.getPixelAt (p.x, p.y).getARGB(), card.getARGB()) << p.toString();
    // The icon's outline, red, lies inside the box.
    int red = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < 100; ++x)
            if (const auto c = picture.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() < 90)
                ++red;
    EXPECT_GT (red, 40);

    int left = -1;
    for (const auto& text : shown.buttons)
    {
        auto* button = buttonNamed (*box, text);
        ASSERT_NE (button, nullptr);
        EXPECT_GT (button->getX(), left) << text;
        left = button->getX();
    }
    // As in the stock box, a button's first letter presses it.
    EXPECT_TRUE (box->keyPressed (juce::KeyPress ('d', 0, 0)));
    ASSERT_TRUE (pumpUntil ([&answer] { return answer >= 0; }, 20000));
    EXPECT_EQ (answer, 1);
}
