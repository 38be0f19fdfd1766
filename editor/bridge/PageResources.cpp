/*
 * Serves the page's embedded files by exact path lookup in a fixed table of binary-data blobs.
 * Each row pairs a request path with its bytes, size and MIME type.
 */
#include "PageResources.h"

#include "BinaryData.h"

#include <array>

namespace kd
{
namespace
{
    // One served resource: the request path, the pointer to its embedded data and that data's byte
    // count, and the MIME type sent with it.
    struct Row
    {
        const char* path;
        const char* data;
        int size;
        const char* mime;
    };

    // Both "/" and "/index.html" name the same HTML blob.
    const std::array<Row, 13> rows { {
        { "/", BinaryData::rackv21wired_html, BinaryData::rackv21wired_htmlSize, "text/html" },
        { "/index.html", BinaryData::rackv21wired_html, BinaryData::rackv21wired_htmlSize, "text/html" },
        { "/assets/pcm42_hi_v3.png", BinaryData::pcm42_hi_v3_png, BinaryData::pcm42_hi_v3_pngSize, "image/png" },
        { "/assets/p42_level_cap.png", BinaryData::p42_level_cap_png, BinaryData::p42_level_cap_pngSize, "image/png" },
        { "/assets/p42_outmix_cap.png", BinaryData::p42_outmix_cap_png, BinaryData::p42_outmix_cap_pngSize, "image/png" },
        { "/assets/p42_manual.png", BinaryData::p42_manual_png, BinaryData::p42_manual_pngSize, "image/png" },
        { "/assets/p42_depth.png", BinaryData::p42_depth_png, BinaryData::p42_depth_pngSize, "image/png" },
        { "/assets/p42_waveform.png", BinaryData::p42_waveform_png, BinaryData::p42_waveform_pngSize, "image/png" },
        { "/assets/p42_rate.png", BinaryData::p42_rate_png, BinaryData::p42_rate_pngSize, "image/png" },
        { "/assets/p42stripknob_cap.png", BinaryData::p42stripknob_cap_png, BinaryData::p42stripknob_cap_pngSize, "image/png" },
        { "/assets/p42_feedback_cap.png", BinaryData::p42_feedback_cap_png, BinaryData::p42_feedback_cap_pngSize, "image/png" },
        { "/assets/brushed-v2.png", BinaryData::brushedv2_png, BinaryData::brushedv2_pngSize, "image/png" },
        { "/assets/wear.png", BinaryData::wear_png, BinaryData::wear_pngSize, "image/png" },
    } };
} // namespace

std::optional<juce::WebBrowserComponent::Resource> pageResource (const juce::String& path)
{
    // A linear scan in which the first row whose path equals the request wins; juce::String
    // equality is used, so case matters.
    for (const auto& row : rows)
    {
        if (path == row.path)
        {
            // The resource holds its data as std::byte, so the char data is viewed as bytes and
            // the range from the start to start plus size is copied in.
            const auto* bytes = reinterpret_cast<const std::byte*> (row.data);
            return juce::WebBrowserComponent::Resource { { bytes, bytes + row.size }, row.mime };
        }
    }
    // No row matched, so the resource is not found.
    return std::nullopt;
}
} // namespace kd
