#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

// Passes everything written to this process's stderr through, and keeps a copy to search.
// A plug-in logs through its own copy of JUCE, so its stderr is all a host can read of it.
class StderrWatch
{
public:
    StderrWatch();
    ~StderrWatch();

    bool contains (const std::string& text) const;

    StderrWatch (const StderrWatch&) = delete;
    StderrWatch& operator= (const StderrWatch&) = delete;

private:
    void pump();

    int original = -1;
    int readEnd = -1;
    std::atomic<bool> stopping { false };
    mutable std::mutex lock;
    std::string seen;
    std::thread reader;
};
