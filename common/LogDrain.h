#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// The one low-priority thread per process that turns the log's event slots into lines.
// Processors share it through juce::SharedResourcePointer<kd::LogDrain>.
class LogDrain : private juce::Thread
{
public:
    LogDrain();
    ~LogDrain() override;

private:
    void run() override;
};
} // namespace kd
