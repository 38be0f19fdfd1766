#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
const juce::File root (KELDRA_SOURCE_DIR);

// The files an include line may name, as the compiler looks for them: beside the including file,
// then in the build's include folders (the tree's root and the engine's). None for a line that is
// no include.
juce::Array<juce::File> includedFiles (const juce::File& includer, const juce::String& line)
{
    const auto directive = line.trimStart();
    if (! directive.startsWithChar ('#') || ! directive.substring (1).trimStart().startsWith ("include"))
        return {};
    const auto target = directive.substring (1).trimStart().substring (7).trimStart();
    const auto close = target.startsWithChar ('"') ? '"' : target.startsWithChar ('<') ? '>' : juce::juce_wchar (0);
    if (close == 0)
        return {};
    const auto name = target.substring (1).upToFirstOccurrenceOf (juce::String::charToString (close), false, false);
    return { includer.getParentDirectory().getChildFile (name), root.getChildFile (name), root.getChildFile ("engine").getChildFile (name) };
}

// The arrow runs one way: the editor's and the app's code build on the processor, never the
// reverse.
bool reachesEditorOrApp (const juce::File& includer, const juce::String& line)
{
    for (const auto& file : includedFiles (includer, line))
        for (const auto* folder : { "editor", "shell" })
            if (file.isAChildOf (root.getChildFile (folder)))
                return true;
    return false;
}
} // namespace

TEST (Layers, AnIncludeThatReachesTheEditorOrTheAppIsCaught)
{
    const auto processor = root.getChildFile ("processor/ChainProcessor.cpp");
    const auto nested = root.getChildFile ("processor/deep/Part.cpp");
    struct Case
    {
        juce::File includer;
        const char* line;
        bool reaches;
    } cases[] = {
        { processor, "#include \"shell/StandaloneShell.h\"", true },
        { processor, "#include \"editor/WebRackEditor.h\"", true },
        { processor, "#include <shell/StandaloneShell.h>", true },
        { processor, "#include <editor/window/CloseGuard.h>", true },
        { processor, "#include \"../shell/StandaloneShell.h\"", true },
        { processor, "#include \"../editor/bridge/PageLink.h\"", true },
        { processor, "#include \"./../editor/WebRackEditor.h\"", true },
        { processor, "#include \"common/../shell/AppHolder.h\"", true },
        { processor, "#include \"processor/../editor/WebRackEditor.h\"", true },
        { processor, "  #  include   \"shell/StandaloneShell.h\"", true },
        { processor, "#include\"editor/WebRackEditor.h\"", true },
        { nested, "#include \"../../shell/StandaloneShell.h\"", true },
        { nested, "#include \"../../editor/WebRackEditor.h\"", true },
        { processor, "#include <../shell/AppHolder.h>", true }, // from the engine's include folder
        { processor, "#include \"ChainProcessor.h\"", false },
        { processor, "#include \"common/Log.h\"", false },
        { processor, "#include \"../common/Log.h\"", false },
        { processor, "#include <juce_core/juce_core.h>", false },
        { processor, "#include \"editorial/Notes.h\"", false },
        { processor, "#include \"shellsort.h\"", false },
        { processor, "// #include \"shell/StandaloneShell.h\"", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (reachesEditorOrApp (c.includer, c.line), c.reaches) << c.line;
}

// So the processor carries neither in through its includes.
TEST (Layers, TheProcessorIncludesNothingOfTheEditorOrTheApp)
{
    const auto files = root.getChildFile ("processor").findChildFiles (juce::File::findFiles, true, "*.h;*.cpp");
    ASSERT_GT (files.size(), 20);
    for (const auto& file : files)
        for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
            if (reachesEditorOrApp (file, line))
                ADD_FAILURE() << file.getFileName() << ": " << line;
}
