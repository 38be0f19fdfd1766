#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// The arrow runs one way: the editor's and the app's code build on the processor, never the
// reverse, so the processor carries neither in through its includes.
TEST (Layers, TheProcessorIncludesNothingOfTheEditorOrTheApp)
{
    const juce::File processor = juce::File (KELDRA_SOURCE_DIR).getChildFile ("processor");
    const auto files = processor.findChildFiles (juce::File::findFiles, true, "*.h;*.cpp");
    ASSERT_GT (files.size(), 20);
    for (const auto& file : files)
        for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
            if (line.trimStart().startsWith ("#include") && (line.contains ("\"shell/") || line.contains ("\"editor/")))
                ADD_FAILURE() << file.getFileName() << ": " << line;
}
