#pragma once

#include "editor/history/RigHistoryEvents.h"
#include "processor/ChainProcessor.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <vector>

// What the editor gives the history around a real processor: a ready page that records what it
// hears and a clipboard that holds one text.
class HistoryRig
{
public:
    explicit HistoryRig (ChainProcessor& p)
        : processor (p),
          events (p,
                  { [this] (const juce::String& name, const juce::var& payload) { sent.push_back ({ name, payload }); },
                    [this] { ++rigPushes; },
                    [this] { ++commandRefreshes; } },
                  { [this] { return clipboard; }, [this] (const juce::String& text) { clipboard = text; } })
    {
        events.historyReset();
    }

    // The host's way, as automation or a page's kdSet would move it.
    void set (const char* id, float realValue)
    {
        auto* p = processor.apvts.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    float real (const char* id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    // The timer's ticks, no gesture open.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            events.tick (false);
    }

    // A settled change: what the auto-recorder makes a step of.
    void settle() { ticks (12); }

    int count (const juce::String& name) const
    {
        return (int) std::count_if (sent.begin(), sent.end(), [&] (const auto& e) { return e.name == name; });
    }

    juce::var last (const juce::String& name) const
    {
        for (auto e = sent.rbegin(); e != sent.rend(); ++e)
            if (e->name == name)
                return e->payload;
        return {};
    }

    struct Sent
    {
        juce::String name;
        juce::var payload;
    };

    ChainProcessor& processor;
    std::vector<Sent> sent;
    int rigPushes = 0, commandRefreshes = 0;
    juce::String clipboard;
    kd::RigHistoryEvents events;
};

// A fresh processor at its "Default" rig in a temporary home, with the editor's history around it.
class HistoryTest : public testing::Test
{
protected:
    TempHome home;
    ChainProcessor processor;
    HistoryRig editor { processor };

    const kd::RigHistory& history() const { return editor.events.entries(); }
};
