#pragma once

#include "editor/EditorRig.h"
#include "shell/AudioFiles.h"
#include "shell/ShellTestKit.h"

#include "common/Log.h"
#include "editor/flows/SessionFlows.h"
#include "shell/RigSignature.h"

#include <sys/stat.h>

// Failures show the texts.
namespace juce
{
inline void PrintTo (const StringArray& texts, std::ostream* os) { *os << "[" << texts.joinIntoString (" | ") << "]"; }
} // namespace juce

namespace flowsrig
{
using shellkit::root;

// The app's processor, prepared as a device would, and its session flows on a ready page that
// records what it hears, with desktop boxes the test answers. The undo history's reset is
// recorded among the sends, as "historyReset", so that its place in the order shows.
class Flows : public shellkit::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        kd::Log::file().deleteFile();
        app->setRateAndBufferSizeDetails (48000.0, 512);
        app->prepareToPlay (48000.0, 512);
        link.markReady();
    }

    StandaloneShell& shell() { return *StandaloneShell::of (*app); }

    void set (const char* id, float real)
    {
        auto* p = app->apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (real));
    }
    float real (const char* id) const { return app->apvts.getRawParameterValue (id)->load(); }

    bool dirty() { return kd::isDirty (shell(), kd::rigSignature (*app, &shell())); }

    // Names of what was sent since the last call, in order.
    juce::StringArray takeSent()
    {
        juce::StringArray n;
        for (const auto& s : sent)
            n.add (s.name);
        sent.clear();
        return n;
    }
    const juce::var* lastSent (const juce::String& name) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->name == name)
                return &it->payload;
        return nullptr;
    }

    // The log's lines about events and refusals ("EVENT  …"), without their time stamps.
    static juce::StringArray eventLines()
    {
        juce::StringArray lines, events;
        lines.addLines (kd::Log::file().loadFileAsString());
        for (const auto& line : lines)
            if (line.contains ("  EVENT  "))
                events.add (line.fromFirstOccurrenceOf ("  EVENT  ", true, false).substring (2));
        return events;
    }

    // Answers the most recent box still waiting with the position of a button, as the service does.
    void answer (int index)
    {
        for (auto it = services.answers.rbegin(); it != services.answers.rend(); ++it)
            if (*it != nullptr)
            {
                const auto reply = std::exchange (*it, nullptr);
                reply (index);
                return;
            }
        FAIL() << "no box is waiting";
    }
    bool waiting() const
    {
        return std::any_of (services.answers.begin(), services.answers.end(), [] (const auto& a) { return a != nullptr; });
    }
    const kd::EditorServices::MessageBox& lastBox() const { return services.boxes.back(); }

    // A session saved through the flows, clean.
    void saved (const juce::String& name)
    {
        flows.doNewSession (name);
        ASSERT_TRUE (StandaloneShell::fileFor (name, name).existsAsFile());
        takeSent();
    }

    // Writes a version file by hand: audio, trim and one parameter of the rig.
    static void versionFile (const juce::File& file, const juce::String& audio, double a, double b, float drive)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("<KDSESSION audioFile=\"" + audio + "\" trimA=\"" + juce::String (a) + "\" trimB=\""
                                           + juce::String (b) + "\"><KELDRA><PARAM id=\"drive\" value=\"" + juce::String (drive)
                                           + "\"/></KELDRA></KDSESSION>"));
    }

    // A stereo WAV of `seconds` at 48 kHz.
    static juce::File wav (const juce::File& file, double seconds)
    {
        file.getParentDirectory().createDirectory();
        return audiofiles::wav (file, audiofiles::tones (2, (int) (seconds * 48000.0), 48000.0), 48000.0);
    }

    // The file's identity on disk: a replaced or new file has another inode.
    static ino_t inode (const juce::File& file)
    {
        struct stat s {};
        return ::stat (file.getFullPathName().toRawUTF8(), &s) == 0 ? s.st_ino : 0;
    }

    std::unique_ptr<ChainProcessor> app = shellkit::appProcessor();
    std::vector<editorrig::Sent> sent;
    editorrig::RecordingTransport transport { sent };
    kd::PageLink link { transport };
    editorrig::FakeServices services;
    kd::SessionFlows flows { *app,
                             { [this] (const juce::String& name, const juce::var& payload) { link.send (name, payload); },
                               [this] (kd::PagePanel panel)
                               {
                                   // As the editor asks: the naming dialogs open prefilled.
                                   auto payload = kd::PageLink::emptyPayload();
                                   if (panel == kd::PagePanel::newSession)
                                       payload.getDynamicObject()->setProperty ("name", StandaloneShell::suggestedNewName());
                                   else if (panel == kd::PagePanel::saveAs)
                                       payload.getDynamicObject()->setProperty ("name", shell().sessionName);
                                   link.sendOrDefer (panel, payload);
                               },
                               [this] (const kd::EditorServices::MessageBox& box, std::function<void (int)> reply)
                               { services.showMessageBox (box, std::move (reply)); },
                               [this] { sent.push_back ({ "historyReset", {} }); } } };
};
} // namespace flowsrig
