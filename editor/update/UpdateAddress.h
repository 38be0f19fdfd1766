#pragma once

#include <juce_core/juce_core.h>

// The addresses the update check may fetch, and where a redirect leads. Everything here comes
// from the network or the settings file, so it is checked as text before any request is made.
namespace kd::updateAddress
{
// https to any host; plain http only to a loopback host (127.x.x.x or [::1]). Refuses every other
// scheme, an address without a host, and one holding user information ('@'), a backslash, a '%'
// in the host, white space or control characters.
bool isFetchable (const juce::String& address);

// The address that a redirect's Location names, read against the address that answered with it.
// Empty when there is nothing to follow.
juce::String resolve (const juce::String& from, const juce::String& location);
} // namespace kd::updateAddress
