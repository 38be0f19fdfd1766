#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A host as those not built on the framework are: it makes the plug-in's view itself and puts it
// in a window of its own.
class FreeSizingHost
{
public:
    // The view of a second controller of the plug-in's component, attached to a new window.
    explicit FreeSizingHost (juce::AudioPluginInstance& plugin);
    ~FreeSizingHost();

    bool hasView() const;

    // As such a host resizes its window, then tells the view, never asking checkSizeConstraint
    // first.
    void giveSize (int width, int height);

    // As another asks first: a size the view takes unchanged (checkSizeConstraint) is given with
    // onSize; otherwise the window takes the view's answer and the view is not told.
    void askSize (int width, int height);

    // What the view answers to getSize.
    juce::Point<int> reportedSize() const;

    // What the view answers to checkSizeConstraint for a size.
    juce::Point<int> sizeTaken (int width, int height) const;

    // The window the view is attached to: its X id and its area on the screen.
    unsigned long windowId() const;
    juce::Rectangle<int> screenArea() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
