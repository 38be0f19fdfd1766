#include "common/Log.h"
#include "editor/window/ProblemReport.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The escaping the draft's address uses, written out on its own: letters, digits and , $ _ - . * ! ' ( )
// stay, every other byte of the UTF-8 text becomes %XX.
std::string escapedByHand (const juce::String& text)
{
    static const std::string kept = ",$_-.*!'()";
    std::string out;
    for (auto c : std::string (text.toRawUTF8()))
    {
        const auto byte = (unsigned char) c;
        if (std::isalnum (byte) != 0 || kept.find (c) != std::string::npos)
            out += c;
        else
            out += juce::String::formatted ("%%%02X", byte).toStdString();
    }
    return out;
}

struct ReportFixture : ::testing::Test
{
    TempHome home;
    kd::report::Facts facts;

    ReportFixture()
    {
        facts.wrapperName = "Standalone";
        facts.hostDescription = "Unknown";
        facts.hostAppFileName = "KELDRA";
        facts.sampleRate = 48000.0;
        facts.kernelRelease = "6.1.0-28-amd64";
        facts.logFile = kd::Log::file();
    }

    void writeLog (const juce::String& text)
    {
        facts.logFile.getParentDirectory().createDirectory();
        ASSERT_TRUE (facts.logFile.replaceWithText (text, false, false, nullptr));
    }

    static juce::String head (const juce::String& host)
    {
        return "What went wrong (please describe):\r\n"
               "\r\n"
               "\r\n"
               "--- do not edit below, this is the diagnostic ---\r\n"
               "KELDRA 0.3.82   Standalone x86_64\r\n"
               "host        " + host + "\r\n"
               "sample rate 48000 Hz\r\n"
               "Linux       6.1.0-28-amd64\r\n"
               "\r\n"
               "--- recent log ---\r\n";
    }
};
} // namespace

TEST_F (ReportFixture, BodyCarriesTheDiagnosticAndTheLogTail)
{
    const auto line = juce::String ("14 Dec 2026 3:04:05  EVENT  a line of the log\r\n");
    juce::String longLog;
    while (longLog.length() < 3000)
        longLog << line;
    longLog = longLog.substring (0, 2990) + "0123456789ABCDE"; // 3005 characters

    struct Case
    {
        const char* what;
        bool writeFile;
        juce::String log;
        juce::String tail;
    };
    const Case cases[] {
        { "a short log is sent whole", true, line, line },
        { "3000 characters are sent whole", true, longLog.substring (5), longLog.substring (5) },
        { "more keeps the last 3000", true, longLog, "(earlier entries in the attached file)\r\n" + longLog.substring (5) },
        { "a missing log is an empty tail", false, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        facts.logFile.deleteFile();
        if (c.writeFile)
            writeLog (c.log);
        EXPECT_EQ (kd::report::body (facts), head ("KELDRA") + c.tail);
    }
}

// Only the end of a regular log is read: a FIFO would wait for a writer, /dev/zero never end, a
// link could name any of the user's files, and a large log is not read whole.
TEST_F (ReportFixture, OnlyTheEndOfARegularLogIsRead)
{
    facts.logFile.getParentDirectory().createDirectory();
    facts.logFile.deleteFile();
    ASSERT_EQ (::mkfifo (facts.logFile.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (kd::report::body (facts), head ("KELDRA"));

    facts.logFile.deleteFile();
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (facts.logFile, true));
    EXPECT_EQ (kd::report::body (facts), head ("KELDRA"));

    // A link planted at the log's name is not read through, as the log is never written through one.
    facts.logFile.deleteFile();
    const auto secret = home.dir().getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("not for the report"));
    ASSERT_TRUE (secret.createSymbolicLink (facts.logFile, true));
    EXPECT_EQ (kd::report::body (facts), head ("KELDRA"));

    // Nor a hard link, which gives that file the log's name as well.
    facts.logFile.deleteFile();
    ASSERT_EQ (::link (secret.getFullPathName().toRawUTF8(), facts.logFile.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (kd::report::body (facts), head ("KELDRA"));

    facts.logFile.deleteFile();
    const auto end = juce::String::repeatedString ("0123456789", 300);
    writeLog (juce::String::repeatedString ("x", 20 << 20) + end);
    EXPECT_EQ (kd::report::body (facts), head ("KELDRA") + "(earlier entries in the attached file)\r\n" + end);
}

TEST_F (ReportFixture, HostLineFallsBackToTheProgramsName)
{
    struct Case
    {
        const char* description;
        const char* line;
    };
    const Case cases[] { { "Ardour", "host        Ardour" },
                         { "", "host        bitwig-studio" },
                         { "Unknown", "host        bitwig-studio" },
                         { "UNKNOWN", "host        bitwig-studio" } };
    for (const auto& c : cases)
    {
        facts.hostDescription = c.description;
        facts.hostAppFileName = "bitwig-studio";
        EXPECT_EQ (kd::report::hostLine (facts), c.line) << c.description;
    }
}

TEST_F (ReportFixture, MailtoAddressIsEscapedByteForByte)
{
    writeLog ("14 Dec 2026 3:04:05  EVENT  session refused - could not open \"$(touch /tmp/kd-marker)\" ü&x=1\r\n");
    const auto expectedBody = head ("KELDRA") + facts.logFile.loadFileAsString();
    const auto expected = "mailto:?subject=KELDRA%200.3.82%20report&body=" + escapedByHand (expectedBody);
    EXPECT_EQ (kd::report::mailtoAddress (facts).toStdString(), expected);

    facts.supportAddress = "support@example.org";
    EXPECT_TRUE (kd::report::mailtoAddress (facts).startsWith ("mailto:support@example.org?subject="));
}

TEST_F (ReportFixture, SendOpensTheDraftAndTheLogsFolderAndNotesIt)
{
    writeLog ("14 Dec 2026 3:04:05  EVENT  before\r\n");
    kd::Log::get().dropout = true; // raised by the audio thread, not yet a line

    juce::StringArray opened;
    kd::report::send (facts, [&opened] (const juce::String& text) { opened.add (text); });

    ASSERT_EQ (opened.size(), 2);
    const auto body = juce::URL::removeEscapeChars (opened[0].fromFirstOccurrenceOf ("&body=", false, false));
    EXPECT_TRUE (opened[0].startsWith ("mailto:?subject="));
    EXPECT_TRUE (body.contains ("EVENT  before")) << body;
    EXPECT_TRUE (body.contains ("EVENT  DROPOUT - servo lost lock")) << "drained before the body is read";
    EXPECT_EQ (opened[1], facts.logFile.getParentDirectory().getFullPathName());
    EXPECT_TRUE (facts.logFile.loadFileAsString().trimEnd().endsWith ("EVENT  tester opened a report draft"));
}

TEST (ProblemReport, FactsOfThisRun)
{
    const auto facts = kd::report::factsOfThisRun ("VST3", 44100.0);
    EXPECT_EQ (facts.logFile, kd::Log::file());
    EXPECT_TRUE (facts.kernelRelease.isNotEmpty());
    EXPECT_EQ (facts.supportAddress, juce::String (KELDRA_SUPPORT_ADDRESS));
    EXPECT_TRUE (kd::report::body (facts).contains ("\r\nKELDRA 0.3.82   VST3 x86_64\r\n"));
}
