#include "editor/WebRackEditor.h"
#include "MessagePump.h"
#include "processor/ChainProcessor.h"
#include "shell/CreateProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// What the editor sends, as a visible view would take it.
class Recorder final : public kd::PageTransport
{
public:
    explicit Recorder (juce::StringArray& namesTo) : names (namesTo) {}
    void emit (const juce::String& name, const juce::var&) override { names.add (name); }
    bool isVisible() const override { return true; }

private:
    juce::StringArray& names;
};

// Runs xclip while our message loop answers its selection requests. An offering xclip serves
// from the background, holding the output pipe open: its output is not read.
juce::String xclip (const juce::StringArray& args)
{
    juce::ChildProcess p;
    juce::StringArray command { "xclip" };
    command.addArray (args);
    if (! p.start (command))
        return {};
    pumpUntil ([&p] { return ! p.isRunning(); }, 10000);
    if (! args.contains ("-o"))
        return {};
    juce::MemoryOutputStream out;
    out << p.readAllProcessOutput();
    return out.toString();
}

// Another program offers `text` on the selection, for one read after ours that sees it there.
bool offer (const char* selection, const juce::String& text)
{
    const auto file = juce::File::createTempFile (".txt");
    file.replaceWithText (text, false, false, nullptr);
    xclip ({ "-loops", "2", "-selection", selection, "-i", file.getFullPathName() });
    const bool there = pumpUntil ([&] { return xclip ({ "-selection", selection, "-o" }) == text; }, 20000);
    file.deleteFile();
    return there;
}

float real (ChainProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }
} // namespace

// The rig clipboard on a real X server: our copy is what other programs read, their text is
// what we paste, and junk selected elsewhere is refused.
TEST (OnDisplayRigClipboard, CopyAndPasteGoThroughTheXSelections)
{
    ChainProcessor processor;
    juce::StringArray sent;
    WebRackEditor editor (processor, [&sent] (const juce::WebBrowserComponent::Options&)
                          { return std::unique_ptr<kd::PageTransport> (std::make_unique<Recorder> (sent)); },
                          kd::desktopServices());
    editor.dispatchPageEvent ("kdReady", juce::var (new juce::DynamicObject()));

    // Nothing owns CLIPBOARD yet: a paste falls back to PRIMARY, which holds no rig.
    ASSERT_TRUE (offer ("primary", "just some selected words"));
    sent.clear();
    editor.dispatchPageEvent ("kdRigPaste", juce::var (new juce::DynamicObject()));
    EXPECT_EQ (sent, juce::StringArray ({ "kdRigPasteFail" }));

    // A rig offered by another program pastes.
    const float drive = real (processor, "drive");
    auto* param = processor.apvts.getParameter ("drive");
    param->setValueNotifyingHost (param->convertTo0to1 (drive + 1.0f));
    const auto rig = processor.paramStateXml();
    param->setValueNotifyingHost (param->convertTo0to1 (drive));
    ASSERT_TRUE (offer ("clipboard", rig));
    sent.clear();
    editor.dispatchPageEvent ("kdRigPaste", juce::var (new juce::DynamicObject()));
    EXPECT_FALSE (sent.contains ("kdRigPasteFail"));
    EXPECT_FLOAT_EQ (real (processor, "drive"), drive + 1.0f);

    // Our copy is exactly what another program reads.
    editor.dispatchPageEvent ("kdRigCopy", juce::var (new juce::DynamicObject()));
    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (copied.contains ("<KELDRA-RIG version=\"0.3.82\""));
    EXPECT_EQ (xclip ({ "-selection", "clipboard", "-o" }), copied);
}

// The app's settings window belongs to the editor that opened it: it goes when the editor goes.
TEST (OnDisplayEditorWindows, TheSettingsWindowOpensFromThePageAndClosesWithTheEditor)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    const auto processor = kd::createProcessor();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    juce::StringArray sent;
    auto editor = std::make_unique<WebRackEditor> (*processor, [&sent] (const juce::WebBrowserComponent::Options&)
                                                   { return std::unique_ptr<kd::PageTransport> (std::make_unique<Recorder> (sent)); },
                                                   kd::desktopServices());
    const auto settingsWindows = []
    {
        int n = 0;
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            n += juce::TopLevelWindow::getTopLevelWindow (i)->getName() == "KELDRA Settings" ? 1 : 0;
        return n;
    };
    editor->dispatchPageEvent ("kdOpenSettings", juce::var (new juce::DynamicObject()));
    editor->dispatchPageEvent ("kdOpenSettings", juce::var (new juce::DynamicObject()));
    EXPECT_EQ (settingsWindows(), 1);

    editor.reset();
    EXPECT_EQ (settingsWindows(), 0);
}
