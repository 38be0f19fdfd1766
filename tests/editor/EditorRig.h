#pragma once

#include "editor/WebRackEditor.h"
#include "editor/window/EditorSettings.h"
#include "processor/ChainProcessor.h"
#include "shell/CreateProcessor.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace editorrig
{
struct Sent
{
    juce::String name;
    juce::var payload;
};

// Records what the editor sends, as a visible view would take it, on screen or not.
class RecordingTransport final : public kd::PageTransport
{
public:
    explicit RecordingTransport (std::vector<Sent>& logTo) : log (logTo) {}
    void emit (const juce::String& name, const juce::var& payload) override
    {
        if (visible)
            log.push_back ({ name, juce::JSON::parse (juce::JSON::toString (payload, true)) });
    }
    bool isVisible() const override { return visible; }
    bool isOnScreen() const override { return onScreen; }
    void loadPage() override { ++loads; }
    void focusPage() override { ++focusRequests; }

    bool visible = true;
    bool onScreen = true; // false: the window holding the view is hidden, unmapped or minimised
    int loads = 0;
    int focusRequests = 0;

private:
    std::vector<Sent>& log;
};

// The desktop, recorded and answered by the test.
class FakeServices final : public kd::EditorServices
{
public:
    void copyText (const juce::String& text) override { clipboard = text; }
    juce::String pasteText() override { return clipboard; }
    void showMessageBox (const MessageBox& box, std::function<void (int)> answer) override
    {
        boxes.push_back (box);
        answers.push_back (std::move (answer));
    }
    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> answer) override
    {
        requests.push_back (request);
        if (answer)
            answer (chosen);
    }
    bool open (const juce::String& text) override
    {
        opened.add (text);
        return true;
    }

    juce::String clipboard;
    std::vector<MessageBox> boxes;
    std::vector<std::function<void (int)>> answers;
    std::vector<FileRequest> requests;
    juce::File chosen;
    juce::StringArray opened;
};

// The payload of the last `name` in `sent`, or void.
inline juce::var lastSent (const std::vector<Sent>& sent, const char* name)
{
    for (auto s = sent.rbegin(); s != sent.rend(); ++s)
        if (s->name == name)
            return s->payload;
    return {};
}

enum class Deliverable { plugin, app };

// A processor and its editor on the recording transport, in a temporary HOME.
struct Rig
{
    explicit Rig (Deliverable d = Deliverable::plugin, bool openEditor = true)
    {
        // Nothing listens there: the editor's update check fails at once and reaches no network.
        kd::EditorSettings::write ("kdUpdateBase", "http://127.0.0.1:9");
        juce::AudioProcessor::setTypeOfNextNewPlugin (d == Deliverable::app ? juce::AudioProcessor::wrapperType_Standalone
                                                                            : juce::AudioProcessor::wrapperType_Undefined);
        processor = kd::createProcessor();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        if (openEditor)
            open();
    }

    ~Rig()
    {
        editor.reset();
        processor.reset();
    }

    void open()
    {
        auto fake = std::make_unique<FakeServices>();
        services = fake.get();
        editor = std::make_unique<WebRackEditor> (*processor, [this] (const juce::WebBrowserComponent::Options& options)
        {
            viewOptions = options;
            auto t = std::make_unique<RecordingTransport> (sent);
            transport = t.get();
            return std::unique_ptr<kd::PageTransport> (std::move (t));
        }, std::move (fake));
    }

    void page (const juce::String& name, const juce::var& payload = juce::var (new juce::DynamicObject()))
    {
        editor->dispatchPageEvent (name, payload);
    }

    // An event as the view's own listener takes it from the framework's web helper.
    void fromView (const juce::String& name, const juce::var& received)
    {
        for (const auto& [id, listener] : viewOptions.getEventListeners())
            if (id.toString() == name)
                return listener (received);
        ADD_FAILURE() << "no listener for " << name;
    }

    // The payload of the last `name` sent, or void.
    juce::var last (const char* name) const { return lastSent (sent, name); }

    juce::StringArray names() const
    {
        juce::StringArray n;
        for (const auto& s : sent)
            n.add (s.name);
        return n;
    }

    TempHome home;
    std::unique_ptr<ChainProcessor> processor;
    std::unique_ptr<WebRackEditor> editor;
    std::vector<Sent> sent;
    RecordingTransport* transport = nullptr;
    juce::WebBrowserComponent::Options viewOptions; // as the editor handed them to its transport
    FakeServices* services = nullptr;
};

inline juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [k, v] : properties)
        o->setProperty (k, v);
    return juce::var (o);
}
} // namespace editorrig
