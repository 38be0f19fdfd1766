#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kd
{
// What a checked write came to. error is the errno of the step that failed: 0 on success, and for
// a failure the system did not report (a stream writing through this one refused).
struct WriteOutcome
{
    bool ok = false;
    int error = 0;

    // A few words for the log and the page: "disk full", "folder not writable", "write failed"
    // without an errno, or the system's.
    juce::String reason() const;
};

// A file written in full or not at all. The bytes go to a temporary file created new (never
// through an existing name or a planted link) beside the target; commit() checks every write,
// the size, the sync and the close, then moves it over the target. Until then, and after any
// failure, the target is untouched, and the temporary file goes with this object. The temporary
// file is locked (flock) until it is moved, so a sweep in any process leaves it alone.
// The framework's file streams miss a short write (a full disk) and drop the last flush's result,
// so nothing the product keeps is written through them.
class CheckedFile final : public juce::OutputStream
{
public:
    enum class Placement
    {
        replaceTarget,
        // An existing file keeps its name: the new one takes the first free name beside the
        // target ("name(2).ext", ...), and placedFile() gives it.
        keepExisting
    };

    explicit CheckedFile (const juce::File& target, Placement placement = Placement::replaceTarget);
    ~CheckedFile() override;

    bool openedOk() const { return fd >= 0; }

    bool write (const void* data, size_t bytes) override;
    void flush() override {}
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

    // The temporary file, for reading back what was written before commit().
    const juce::File& pendingFile() const { return temporary; }

    WriteOutcome commit();
    WriteOutcome failure() const { return { false, error }; }

    // Where commit() put the file: the target, or the free name beside it.
    const juce::File& placedFile() const { return target; }

private:
    void discard();
    bool place();

    juce::File target, temporary;
    Placement placement;
    int fd = -1;
    int lockFd = -1; // a second descriptor of the temporary file: its lock outlives the checked close
    int error = 0;
    juce::int64 position = 0, end = 0;
};

// Creates the file new, for writing: never through an existing name or a link planted there.
// The descriptor, or -1 with errno set.
int createNewFile (const juce::File& file);

// Writes all bytes at the offset, retrying short writes; false with the errno when one fails.
bool writeAllAt (int fd, const void* data, size_t bytes, juce::int64 offset, int& error);

WriteOutcome writeFileChecked (const juce::File& target, const void* data, size_t bytes);

// UTF-8 without a byte-order mark.
WriteOutcome writeTextChecked (const juce::File& target, const juce::String& text);

// The source's bytes, streamed; a regular file only. A raised cancel flag ends it as failed.
WriteOutcome copyFileChecked (const juce::File& source, const juce::File& target,
                              const std::atomic<bool>* cancel = nullptr);

// A temporary file's name: a leading dot and a fixed suffix, so no listing of sessions, presets,
// imports or bounces shows or picks one.
bool isTemporaryWriteName (const juce::String& fileName);

// Removes what a killed save left in the folder (its files only, not below): temporary files
// that have not changed for a minute, so a save running in another process is left alone.
void removeLeftoverWrites (const juce::File& folder);

// Removes what a killed write left in the folder (its files only, not below): temporary files
// whose writer is gone, however young, as their free lock shows. A write running in this or any
// other process holds its lock and is left alone; nothing but our temporary files is touched.
void removeAbandonedWrites (const juce::File& folder);
} // namespace kd
