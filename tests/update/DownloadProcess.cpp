/*
 * Runs an update check and download in a child copy of the test binary. startDownloadProcess
 * relaunches this executable with the flag, the server base and the folder, capturing its stdout.
 * In the child, downloadInThisProcess does the work and prints the downloaded file's path.
 */
#include "DownloadProcess.h"

#include "editor/update/UpdateCheck.h"

#include <juce_events/juce_events.h>

#include <iostream>

int downloadInThisProcess (const juce::String& base, const juce::String& downloadsFolder)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    kd::UpdateCheck check (base, juce::File (downloadsFolder), {});
    // Exit code 2 means the check did not start, did not settle within 30 s or found nothing; 3 is
    // the same for the download within 60 s; 4 means the progress did not read exactly 2.0f.
    if (check.startCheck() != kd::UpdateCheck::Start::started || ! check.waitUntilIdle (30000) || ! check.hasFound())
        return 2;
    if (check.startDownload() != kd::UpdateCheck::Start::started || ! check.waitUntilIdle (60000))
        return 3;
    if (check.progressNow() != 2.0f)
        return 4;
    // Flushing gets the path to the parent's captured stdout before the process exits.
    std::cout << check.downloadedFile().getFullPathName() << std::flush;
    return 0;
}

bool startDownloadProcess (juce::ChildProcess& process, const juce::String& base, const juce::File& downloadsFolder)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // Only stdout is captured, so the printed path is all the parent reads back.
    return process.start (juce::StringArray { self.getFullPathName(), downloadProcessFlag, base, downloadsFolder.getFullPathName() },
                          juce::ChildProcess::wantStdOut);
}
