/*
 * Checks the compiled-in BinaryData resources and the page-serving layer built on them. The named
 * table is the fixture the tests share: entry i pairs a resource symbol with its original
 * filename, data and size, in BinaryData's own order. Index 0 is the page, index 1 the manual and
 * the rest PNGs, and later loops rely on that split. The tests cover lookup by name, which URL
 * paths pageResource answers and which it refuses, that each answer is a separate copy, the page's
 * encoding mark and background colour, the manual's version text, and each PNG's header fields.
 */
#include "BinaryData.h"
#include "common/Version.h"
#include "editor/bridge/PageBackground.h"
#include "editor/bridge/PageResources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// One compiled resource: the symbol BinaryData's name lookups accept, the file it was built from,
// and its bytes and length.
struct Named
{
    const char* name;
    const char* file;
    const char* data;
    int size;
};

// The order must equal BinaryData::namedResourceList. The path test serves index 0 at "/" and
// skips index 1, and the image test reads named[i + 2], so inserting an entry shifts both.
const Named named[] = {
    { "rackv21wired_html", "rack-v21-wired.html", BinaryData::rackv21wired_html, BinaryData::rackv21wired_htmlSize },
    { "keldramanual_html", "keldra-manual.html", BinaryData::keldramanual_html, BinaryData::keldramanual_htmlSize },
    { "pcm42_hi_v3_png", "pcm42_hi_v3.png", BinaryData::pcm42_hi_v3_png, BinaryData::pcm42_hi_v3_pngSize },
    { "p42_level_cap_png", "p42_level_cap.png", BinaryData::p42_level_cap_png, BinaryData::p42_level_cap_pngSize },
    { "p42_outmix_cap_png", "p42_outmix_cap.png", BinaryData::p42_outmix_cap_png, BinaryData::p42_outmix_cap_pngSize },
    { "p42_manual_png", "p42_manual.png", BinaryData::p42_manual_png, BinaryData::p42_manual_pngSize },
    { "p42_depth_png", "p42_depth.png", BinaryData::p42_depth_png, BinaryData::p42_depth_pngSize },
    { "p42_waveform_png", "p42_waveform.png", BinaryData::p42_waveform_png, BinaryData::p42_waveform_pngSize },
    { "p42_rate_png", "p42_rate.png", BinaryData::p42_rate_png, BinaryData::p42_rate_pngSize },
    { "p42stripknob_cap_png", "p42stripknob_cap.png", BinaryData::p42stripknob_cap_png, BinaryData::p42stripknob_cap_pngSize },
    { "p42_feedback_cap_png", "p42_feedback_cap.png", BinaryData::p42_feedback_cap_png, BinaryData::p42_feedback_cap_pngSize },
    { "brushedv2_png", "brushed-v2.png", BinaryData::brushedv2_png, BinaryData::brushedv2_pngSize },
    { "wear_png", "wear.png", BinaryData::wear_png, BinaryData::wear_pngSize },
};
} // namespace

TEST (CompiledResources, NameListsHoldTheThirteenInOrder)
{
    // The count is asserted first so the loop's fixed bound of 13 cannot index past either
    // generated list.
    ASSERT_EQ (BinaryData::namedResourceListSize, 13);
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], named[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], named[i].file);
    }
}

TEST (CompiledResources, LookupsAnswerEachNameAndRefuseNullOrUnknown)
{
    struct Case
    {
        const char* name;
        const char* data;
        int size;
        const char* file;
    };
    // Null, empty, a name without its suffix, the wrong case and the original filename must all
    // miss. Lookup is by exact symbol name only.
    std::vector<Case> cases { { nullptr, nullptr, 0, nullptr },
                              { "", nullptr, 0, nullptr },
                              { "wear", nullptr, 0, nullptr },
                              { "WEAR_PNG", nullptr, 0, nullptr },
                              { "wear.png", nullptr, 0, nullptr } };
    for (const auto& n : named)
        cases.push_back ({ n.name, n.data, n.size, n.file });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name != nullptr ? c.name : "(null)");
        // Starting at -1 proves a miss writes 0 into size rather than leaving it untouched.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (c.name, size), c.data);
        EXPECT_EQ (size, c.size);
        const char* file = BinaryData::getNamedResourceOriginalFilename (c.name);
        // A miss must return a null pointer, not an empty string, so the null and non-null cases
        // are compared differently.
        if (c.file == nullptr)
            EXPECT_EQ (file, nullptr);
        else
            EXPECT_STREQ (file, c.file);
    }
}

// The page's typographic texts (dashes, quotes, the caret) reach the app's web view as written
// only when the document names its encoding in its first bytes.
TEST (PageResources, ThePageStartsWithTheUtf8Mark)
{
    // The page is served at "/".
    const auto page = kd::pageResource ("/");
    ASSERT_TRUE (page.has_value());
    ASSERT_GT (page->data.size(), 3u);
    // These three bytes are the UTF-8 byte order mark. The page text proper must follow it
    // directly.
    EXPECT_EQ (page->data[0], std::byte { 0xEF });
    EXPECT_EQ (page->data[1], std::byte { 0xBB });
    EXPECT_EQ (page->data[2], std::byte { 0xBF });
    // The 40-character read starts after the three mark bytes, enough to see the doctype.
    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (page->data.data()) + 3), 40);
    EXPECT_TRUE (text.startsWith ("<!doctype html>")) << text;
}

// What shows under the page until it has drawn (the editor, the app's window, the web view) is
// the page's own background, or the window flashes another colour as the page comes up.
TEST (PageResources, TheColourBeforeThePageIsThePagesBackground)
{
    const auto page = kd::pageResource ("/");
    ASSERT_TRUE (page.has_value());
    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (page->data.data())), page->data.size());
    // This takes the CSS custom property's value between "--page-bg:" and the next ";". A value
    // such as #rrggbb must be exactly seven characters long.
    const auto declared = text.fromFirstOccurrenceOf ("--page-bg:", false, false).upToFirstOccurrenceOf (";", false, false).trim();
    ASSERT_TRUE (declared.startsWith ("#") && declared.length() == 7) << declared;
    // Prefixing "ff" turns the page's #rrggbb into opaque ARGB, so it can be compared with the
    // editor's constant as a Colour.
    EXPECT_EQ (juce::Colour (kd::pageBackgroundArgb), juce::Colour::fromString ("ff" + declared.substring (1)));
}

// The manual is opened outside the app, so the build writes its version into it.
TEST (CompiledResources, TheManualNamesThisBuildsVersion)
{
    // The build writes the version into the manual's own text, so the test searches the raw
    // embedded bytes, not a served copy.
    const auto manual = juce::String::fromUTF8 (BinaryData::keldramanual_html, BinaryData::keldramanual_htmlSize);
    const juce::String version (kd::kVersionText);
    for (const auto& text : { "Version " + version + "</p>", "KELDRA " + version + ".settings", "<footer>KELDRA " + version + " " })
        EXPECT_TRUE (manual.contains (text)) << text;
    // A leftover build placeholder would mean the version was never written in.
    EXPECT_FALSE (manual.contains ("@PROJECT_VERSION@"));
}

TEST (PageResources, ServesTheThirteenPathsByExactName)
{
    struct Case
    {
        const char* path;
        const char* data;
        int size;
        const char* mime;
    };
    // "/" and "/index.html" both serve the page. The manual, named[1], is never served;
    // AnythingElseIsNotFound confirms this.
    std::vector<Case> cases { { "/", BinaryData::rackv21wired_html, BinaryData::rackv21wired_htmlSize, "text/html" },
                              { "/index.html", BinaryData::rackv21wired_html, BinaryData::rackv21wired_htmlSize, "text/html" } };
    for (size_t i = 2; i < std::size (named); ++i)
        cases.push_back ({ nullptr, named[i].data, named[i].size, "image/png" });

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const juce::String path = c.path != nullptr ? juce::String (c.path) : "/assets/" + juce::String (named[i].file);
        SCOPED_TRACE (path);
        const auto r = kd::pageResource (path);
        ASSERT_TRUE (r.has_value());
        EXPECT_EQ (r->mimeType, c.mime);
        // Sizes are asserted before memcmp so the comparison never reads past either buffer.
        ASSERT_EQ (r->data.size(), static_cast<size_t> (c.size));
        EXPECT_EQ (std::memcmp (r->data.data(), c.data, r->data.size()), 0);
    }
}

TEST (PageResources, AnythingElseIsNotFound)
{
    // The list covers a query string, wrong case in the name or the extension, a bare folder,
    // "..", the unserved manual, an empty path, relative paths, "//" and a trailing slash. Every
    // one must be refused.
    for (const char* path : { "/index.html?x=1", "/INDEX.HTML", "/assets/WEAR.PNG", "/assets/wear.PNG", "/assets/",
                              "/assets/../index.html", "/keldra-manual.html", "/assets/keldra-manual.html", "",
                              "index.html", "assets/wear.png", "//", "/assets/wear.png/" })
        EXPECT_FALSE (kd::pageResource (path).has_value()) << path;
}

TEST (PageResources, EachAnswerIsAFreshCopy)
{
    // Two calls for the same asset must hand back separate buffers.
    auto a = kd::pageResource ("/assets/wear.png");
    const auto b = kd::pageResource ("/assets/wear.png");
    ASSERT_TRUE (a && b);
    EXPECT_NE (a->data.data(), b->data.data());
    // Overwriting a's first byte must leave b and the compiled array unchanged. That first byte is
    // the PNG signature's 0x89.
    a->data[0] = std::byte { 0 };
    EXPECT_EQ (static_cast<char> (b->data[0]), BinaryData::wear_png[0]);
    EXPECT_EQ (BinaryData::wear_png[0], '\x89');
}

TEST (PageImages, HaveTheirSizesAndColourTypes)
{
    struct Image
    {
        const char* data;
        int size;
        juce::uint32 width, height;
        int depth, colourType; // 2 RGB, 6 RGBA
    };
    const Image images[] = {
        { BinaryData::pcm42_hi_v3_png, BinaryData::pcm42_hi_v3_pngSize, 4096, 377, 8, 2 },
        { BinaryData::p42_level_cap_png, BinaryData::p42_level_cap_pngSize, 236, 236, 8, 6 },
        { BinaryData::p42_outmix_cap_png, BinaryData::p42_outmix_cap_pngSize, 236, 236, 8, 6 },
        { BinaryData::p42_manual_png, BinaryData::p42_manual_pngSize, 342, 342, 8, 6 },
        { BinaryData::p42_depth_png, BinaryData::p42_depth_pngSize, 342, 342, 8, 6 },
        { BinaryData::p42_waveform_png, BinaryData::p42_waveform_pngSize, 342, 342, 8, 6 },
        { BinaryData::p42_rate_png, BinaryData::p42_rate_pngSize, 342, 342, 8, 6 },
        { BinaryData::p42stripknob_cap_png, BinaryData::p42stripknob_cap_pngSize, 123, 123, 8, 6 },
        { BinaryData::p42_feedback_cap_png, BinaryData::p42_feedback_cap_pngSize, 236, 236, 8, 6 },
        { BinaryData::brushedv2_png, BinaryData::brushedv2_pngSize, 340, 256, 8, 2 },
        { BinaryData::wear_png, BinaryData::wear_pngSize, 512, 512, 8, 6 },
    };
    // The standard eight-byte PNG file signature.
    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // PNG stores integers big-endian, so the bytes are assembled most significant byte first.
    auto be32 = [] (const unsigned char* p) { return juce::uint32 (p[0]) << 24 | juce::uint32 (p[1]) << 16 | juce::uint32 (p[2]) << 8 | p[3]; };

    for (size_t i = 0; i < std::size (images); ++i)
    {
        // images[i] matches named[i + 2], because the two HTML entries come first in the named
        // table.
        SCOPED_TRACE (named[i + 2].file);
        const auto& im = images[i];
        // A valid file needs more than 33 bytes: the 8-byte signature plus a whole IHDR chunk (4
        // for length, 4 for type, 13 of data, 4 for CRC). The reads below stop at offset 25.
        ASSERT_GT (im.size, 33);
        const auto* p = reinterpret_cast<const unsigned char*> (im.data);
        EXPECT_EQ (std::memcmp (p, signature, 8), 0);
        // Offset 12 skips the signature and the chunk's 4-byte length; width, height, bit depth
        // and colour type follow at offsets 16, 20, 24 and 25.
        EXPECT_EQ (std::memcmp (p + 12, "IHDR", 4), 0);
        EXPECT_EQ (be32 (p + 16), im.width);
        EXPECT_EQ (be32 (p + 20), im.height);
        EXPECT_EQ (p[24], im.depth);
        EXPECT_EQ (p[25], im.colourType);
    }
}
