/*
 * Reduces the processor's parameters and, with a shell, the loaded file's path and trim window to
 * one 64-bit value, which is compared with the saved one to tell whether a named session has
 * unsaved changes.
 */
#include "RigSignature.h"

#include "StandaloneShell.h"
#include "common/FixedDecimals.h"

#include <bit>

namespace kd
{
std::uint64_t rigSignature (const juce::AudioProcessor& processor, const StandaloneShell* shell)
{
    constexpr std::uint64_t prime = 0x100000001b3ull;
    std::uint64_t h = 0x14650fb0739d0383ull;
    const auto mix = [&] (std::uint64_t word) { h = (h ^ word) * prime; };

    for (const auto* p : processor.getParameters())
        mix (std::bit_cast<std::uint32_t> ((float) p->getValue()));

    if (shell != nullptr)
    {
        const double length = shell->fileRate > 0.0 ? shell->fileAudio.getNumSamples() / shell->fileRate : 0.0;
        // An unset end of 0 counts as the file's length in seconds, so trimB 0 and a trimB equal
        // to the length hash alike.
        const double end = shell->trimB > 0.0 ? shell->trimB : length;
        mix ((std::uint64_t) shell->audioPath.hashCode64());
        mix ((std::uint64_t) fixedDecimals (shell->trimA, 6).hashCode64());
        mix ((std::uint64_t) fixedDecimals (end, 6).hashCode64());
    }
    return h;
}

bool isDirty (const StandaloneShell& shell, std::uint64_t signature)
{
    return shell.sessionName.isNotEmpty() && (! shell.saved || signature != shell.savedSignature);
}
} // namespace kd
