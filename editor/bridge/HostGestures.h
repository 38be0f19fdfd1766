#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <set>

namespace kd
{
// The page's hands on the host's parameters: moves inside change gestures, so that a host records
// a drag or a click as one move, and the parameter under the pointer for the host to name.
// Unknown ids change nothing (but a hover on one names no parameter). Message thread.
class HostGestures
{
public:
    explicit HostGestures (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

    // A move to a real value, wrapped in its own gesture unless one is open on that id.
    void set (const juce::String& id, double realValue);
    // Opens or closes a gesture; a second open or a stray close does nothing.
    void gesture (const juce::String& id, bool on);
    // Ends every open gesture, so the host never keeps one that a gone page opened.
    void endAll();
    bool isOpen (const juce::String& id) const { return openGestures.count (id) > 0; }

    void hover (const juce::String& id);
    void clearHover() { hoverIndex = -1; }
    int hovered() const { return hoverIndex; }

private:
    juce::AudioProcessorValueTreeState& apvts;
    std::set<juce::String> openGestures;
    int hoverIndex = -1; // host index of the parameter under the pointer
};
} // namespace kd
