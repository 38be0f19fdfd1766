#include "processor/ChainProcessor.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace
{
// Each id written as a literal in the text, comments left out.
std::vector<juce::String> idLiteralsIn (const juce::String& source)
{
    std::vector<juce::String> found;
    for (auto line : juce::StringArray::fromLines (source))
    {
        line = line.upToFirstOccurrenceOf ("//", false, false);
        for (const auto& row : kd::kParameters)
            if (line.contains ("\"" + juce::String (row.id) + "\""))
                found.push_back (row.id);
    }
    return found;
}
} // namespace

// The layout, the audio thread's cached values and the factory presets all come from the table,
// row by row; the frozen copy of the layout (ParameterLayout) says the table itself is unchanged.
TEST (ParameterTable, BuildsTheLayoutRawValuesAndFactoryPresets)
{
    ChainProcessor processor;
    const kd::RawParams raw (processor.apvts);
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), (int) kd::kParameters.size());

    std::set<std::atomic<float>*> cached;
    for (size_t i = 0; i < kd::kParameters.size(); ++i)
    {
        const auto& row = kd::kParameters[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->paramID, row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), "");
        // Real values pass through the normalised host range: skewed ones come back within a few ulps.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 2e-6f * std::max (1.0f, std::abs (row.defaultValue)));

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, row.min);
        EXPECT_EQ (range.end, row.max);
        EXPECT_EQ (range.interval, row.interval);
        EXPECT_EQ (range.skew, row.skew);

        switch (row.kind)
        {
            case kd::ParameterKind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
                break;
            case kd::ParameterKind::choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (choice, nullptr);
                ASSERT_EQ (choice->choices.size(), (int) row.choices.size());
                for (size_t c = 0; c < row.choices.size(); ++c)
                    EXPECT_EQ (choice->choices[(int) c], row.choices[c]);
                break;
            }
            case kd::ParameterKind::real:
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
                if (row.text)
                {
                    for (const float v : { 0.0f, 0.5f, 1.0f })
                        EXPECT_EQ (p->getText (v, 100), kd::valuetext::format (*row.text, p->convertFrom0to1 (v))) << v;
                }
                break;
        }

        if (row.raw != nullptr)
        {
            EXPECT_EQ (raw.*row.raw, processor.apvts.getRawParameterValue (row.id));
            EXPECT_TRUE (cached.insert (raw.*row.raw).second) << "two rows share a cached value";
        }

        for (size_t preset = 0; preset < kd::kFactory.size(); ++preset)
        {
            const auto& list = kd::kFactory[preset].list;
            const auto entry = std::find_if (list.begin(), list.end(), [&] (const auto& e) { return std::string_view (e.id) == row.id; });
            if (! row.factory)
                EXPECT_EQ (entry, list.end()) << kd::kFactory[preset].name;
            else if (entry == list.end())
                ADD_FAILURE() << "missing from " << kd::kFactory[preset].name;
            else
                EXPECT_EQ (entry->value, (*row.factory)[preset]) << kd::kFactory[preset].name;
        }
    }
    EXPECT_EQ (cached.size(), 48u); // all but the two delay registers
    for (const auto& preset : kd::kFactory)
        EXPECT_TRUE (std::is_sorted (preset.list.begin(), preset.list.end(),
                                     [] (const auto& a, const auto& b) { return std::string_view (a.id) < std::string_view (b.id); }))
            << preset.name;
}

// Code names a parameter through its constant: a literal id anywhere in the processor, the shared
// modules or the app's code is a second copy that the table no longer describes. (The editor's
// page messages reuse some ids' texts as their own names, so it is left to review.)
TEST (ParameterTable, NoIdLiteralOutsideTheTable)
{
    ASSERT_EQ (idLiteralsIn ("apvts.getParameter (\"park\"); // \"mix\" is named in the comment only"),
               std::vector<juce::String> { "park" });

    const juce::File root (KELDRA_SOURCE_DIR);
    int files = 0;
    for (const auto* folder : { "processor", "common", "shell", "standalone" })
        for (const auto& file : root.getChildFile (folder).findChildFiles (juce::File::findFiles, false, "*.h;*.cpp"))
        {
            if (file.getFileName() == "ParameterTable.h")
                continue;
            ++files;
            for (const auto& id : idLiteralsIn (file.loadFileAsString()))
                ADD_FAILURE() << file.getFileName() << " writes \"" << id << "\"; name it through kd::paramid";
        }
    EXPECT_GT (files, 20);
}
