/*
 * Tests the settings panel: it must open on a stored interval and backup count without reporting,
 * then report each change as an (interval, backups) pair, cap the backups field at three digits
 * and place its five rows at fixed positions. Field edits are reported through the message loop,
 * so tests pump messages until a report arrives.
 */
#include "editor/window/KDSettings.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
struct SettingsFixture : ::testing::Test
{
    std::vector<std::pair<int, int>> reports;

    std::unique_ptr<KDSettings> make (int seconds, int backups)
    {
        // Every callback call is recorded in order, and the panel is sized to its own width and
        // height so that layout has run before any test reads bounds.
        auto s = std::make_unique<KDSettings> ([this] (int a, int b) { reports.emplace_back (a, b); }, seconds, backups);
        s->setSize (KDSettings::width, KDSettings::height);
        return s;
    }

    // The field reports its changes through the message loop.
    void type (KDSettings& s, const juce::String& text)
    {
        for (auto c : text)
        {
            const auto before = reports.size();
            s.backupsField.insertTextAtCaret (juce::String::charToString (c));
            // Waits up to 2000 ms for a new report after each character, so each keystroke's
            // report is in before the next character goes in.
            pumpUntil ([&] { return reports.size() > before; }, 2000);
        }
    }
};
} // namespace

TEST_F (SettingsFixture, OpensOnTheStoredIntervalWithoutReporting)
{
    // Each pair maps a stored interval in seconds to the expected item id. 120, 60 and 0 all fall
    // on item 1.
    const std::pair<int, int> cases[] { { 1800, 5 }, { 900, 4 }, { 600, 3 }, { 300, 2 }, { 120, 1 }, { 60, 1 }, { 0, 1 } };
    for (auto [seconds, item] : cases)
    {
        auto s = make (seconds, 10);
        EXPECT_EQ (s->autosaveBox.getSelectedId(), item) << seconds;
        EXPECT_EQ (s->autosaveBox.getNumItems(), 5);
    }
    // Stored backup counts out of range are clamped for display: 0 shows as 1 and 5000 shows as
    // 999.
    EXPECT_EQ (make (60, 0)->backupsField.getText(), "1");
    EXPECT_EQ (make (60, 5000)->backupsField.getText(), "999");
    pumpMessages (20);
    EXPECT_TRUE (reports.empty());
}

TEST_F (SettingsFixture, IntervalKeptUntilTheUserChangesSomething)
{
    auto s = make (120, 10);
    EXPECT_TRUE (reports.empty());
    s->backupsField.setText ("12", true);
    pumpUntil ([&] { return ! reports.empty(); }, 2000);
    ASSERT_FALSE (reports.empty());
    // The report carries 60, not the stored 120, because 120 opened on item 1 and item 1 reports
    // 60.
    EXPECT_EQ (reports.back(), std::make_pair (60, 12));

    s->autosaveBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (reports.back(), std::make_pair (900, 12));
}

TEST_F (SettingsFixture, BackupsFieldTakesThreeDigitsAndReportsEveryKeystroke)
{
    auto s = make (300, 10);
    s->backupsField.setText ({}, false);

    type (*s, "007");
    // Typing "0" and then "00" each report 1, because the reported count never drops below 1.
    // "007" then reports 7.
    EXPECT_EQ (reports, (std::vector<std::pair<int, int>> { { 300, 1 }, { 300, 1 }, { 300, 7 } }));
    EXPECT_EQ (s->backupsField.getText(), "007");

    // No fourth digit, and nothing but digits.
    s->backupsField.insertTextAtCaret ("4");
    s->backupsField.insertTextAtCaret ("x");
    EXPECT_EQ (s->backupsField.getText(), "007");

    reports.clear();
    s->backupsField.selectAll();
    s->backupsField.insertTextAtCaret ({});
    pumpUntil ([&] { return ! reports.empty(); }, 2000);
    ASSERT_FALSE (reports.empty());
    EXPECT_EQ (reports.back(), std::make_pair (300, 1)) << "an empty field reports 1";
}

TEST_F (SettingsFixture, RowsSitWhereTheLayoutPutsThem)
{
    auto s = make (60, 10);
    const int captionY[] { 16, 60, 104, 156, 200 };
    const int controlY[] { 32, 76, 120, 172, 216 };
    juce::Component* controls[] { &s->outputBox, &s->rateBox, &s->bufferBox, &s->autosaveBox, &s->backupsField };
    std::vector<juce::Component*> captions;
    for (auto* child : s->getChildren())
        if (dynamic_cast<juce::Label*> (child) != nullptr)
            captions.push_back (child);
    ASSERT_EQ (captions.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (captions[(size_t) i]->getBounds(), juce::Rectangle<int> (16, captionY[i], 388, 16)) << i;
        EXPECT_EQ (controls[i]->getBounds(), juce::Rectangle<int> (16, controlY[i], 388, 24)) << i;
    }

    // Too small: the top rows keep their share, the rest shrink to nothing.
    s->setSize (100, 80);
    // With 16 px of margin on each side of a 100 px width, 68 is left. The first row ends at 56,
    // so it still fits in 80.
    EXPECT_EQ (captions[0]->getBounds(), juce::Rectangle<int> (16, 16, 68, 16));
    EXPECT_EQ (controls[0]->getBounds(), juce::Rectangle<int> (16, 32, 68, 24));
    EXPECT_EQ (controls[1]->getHeight(), 0);
    EXPECT_EQ (controls[4]->getHeight(), 0);
}
