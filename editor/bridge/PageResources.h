#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

namespace kd
{
// The web view's resources, from memory: "/" and "/index.html" give the rack page, "/assets/"
// and an image's file name give that image. The whole path must match, case and all; anything
// else is not found. Each hit is a fresh copy. Keeps no state; the manual is not served.
std::optional<juce::WebBrowserComponent::Resource> pageResource (const juce::String& path);
} // namespace kd
