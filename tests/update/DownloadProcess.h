#pragma once

#include <juce_core/juce_core.h>

// A download in a process of its own, as a second KELDRA (the app, or a plug-in in a host) runs
// one: this test binary started again with the flag, the server's base and the Downloads folder.
constexpr const char* downloadProcessFlag = "--download-process";

// In the started process: checks, downloads, and prints the installer's path on success.
int downloadInThisProcess (const juce::String& base, const juce::String& downloadsFolder);

// In the test: starts that process.
bool startDownloadProcess (juce::ChildProcess& process, const juce::String& base, const juce::File& downloadsFolder);
