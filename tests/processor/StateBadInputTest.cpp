/*
 * Feeds ChainProcessor::setStateInformation chunks that are broken, hostile or odd, through the
 * statekit helpers. A refused chunk must leave the saved state, learned controller and preset base
 * exactly as they were. A readable chunk must apply while replacing or dropping bad values. A fuzz
 * test mutates a valid chunk and accepts either outcome, as long as every applied result passes
 * expectSaneState.
 */
#include "StateTestKit.h"

#include <gtest/gtest.h>

#include <functional>

using namespace statekit;

namespace
{
// Each value must fit in 0..255, because only the first byte of its storage is appended.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (int v : values)
        block.append (&v, 1); // little-endian: the low byte
    return block;
}

juce::String repeated (const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

const juce::String rig = R"(<KELDRA><PARAM id="park" value="250"/></KELDRA>)";
} // namespace

TEST (StateBadInput, RefusedChunksChangeNothing)
{
    // Length fields of zero or with the top bit set are refused here. Lengths past the end, up to
    // 0x7fffffff, are read in the next test, so a length does not have to match the text.
    const std::pair<const char*, juce::MemoryBlock> refused[] = {
        { "empty", {} },
        { "header only", bytes ({ 0x56, 0x43, 0x32, 0x21, 5, 0, 0, 0 }) },
        { "other magic", bytes ({ 0x56, 0x43, 0x32, 0x22, 3, 0, 0, 0, '<', 'a', '>' }) },
        { "length zero", chunkOf (rig, 0) },
        { "length -1", chunkOf (rig, 0xffffffffu) },
        { "length 2^31", chunkOf (rig, 0x80000000u) },
        { "length near 2^32", chunkOf (rig, 0xfffffff0u) },
        { "not xml", chunkOf ("just text") },
        { "not utf-8", chunkOf (juce::String::fromUTF8 ("<KELDRA a=\"") + "\xff\xfe\"/>") },
        { "foreign root", chunkOf (R"(<OTHER><PARAM id="park" value="250"/></OTHER>)") },
        { "unclosed tag", chunkOf (R"(<KELDRA><PARAM id="park" value="250")") },
        { "unclosed comment", chunkOf ("<KELDRA><!-- ") },
        { "tag in a value", chunkOf (R"(<KELDRA><PARAM id="park" value="<b>250</b>"/></KELDRA>)") },
        { "entities", chunkOf (R"(<!DOCTYPE KELDRA [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;">]>)"
                               R"(<KELDRA><PARAM id="park" value="&b;"/></KELDRA>)") },
        { "deep nesting", chunkOf ("<KELDRA>" + repeated ("<a>", 200000) + repeated ("</a>", 200000) + "</KELDRA>") },
    };

    // The controller and a named base are set before the snapshot, so a partial apply would also
    // show in learnedCC or presetBaseName, which are checked after the loop.
    ChainProcessor processor;
    processor.learnedCC = 9;
    processor.capturePresetBase ("Kept", false);
    const auto before = stateOf (processor);
    for (const auto& [what, chunk] : refused)
    {
        load (processor, chunk);
        EXPECT_EQ (stateOf (processor), before) << what;
    }
    EXPECT_EQ (processor.learnedCC.load(), 9);
    EXPECT_EQ (processor.presetBaseName, "Kept");
}

TEST (StateBadInput, ReadableChunksApplyWithoutCarryingBadValues)
{
    using Check = std::function<void (ChainProcessor&)>;
    const std::tuple<const char*, juce::MemoryBlock, Check> cases[] = {
        { "length past the end", chunkOf (rig, 1000000),
          [] (auto& p) { EXPECT_FLOAT_EQ (valueOf (p, "park"), 250.0f); } },
        { "largest length", chunkOf (rig, 0x7fffffffu),
          [] (auto& p) { EXPECT_FLOAT_EQ (valueOf (p, "park"), 250.0f); } },
        { "values that are no finite numbers",
          chunkOf (R"(<KELDRA><PARAM id="park" value="abc"/><PARAM id="mix" value="nan"/><PARAM id="servo" value="inf"/>)"
                   R"(<PARAM id="regen" value="12abc"/><PARAM id="bias" value=""/><PARAM id="drive" value="1e999"/>)"
                   R"(<PARAM id="lfoRate"/><PARAM id="wow" value=" 0.5 "/><PARAM id="ghost" value="nan"/></KELDRA>)"),
          [] (auto& p) {
              // Texts such as abc, nan, inf, 1e999, an empty or missing value, and 12abc do not
              // set their number; regen ends at 0, not 12. A number with blanks around it, as for
              // wow, is read.
              EXPECT_FLOAT_EQ (valueOf (p, "park"), 93.75f);
              EXPECT_FLOAT_EQ (valueOf (p, "mix"), 0.5f);
              EXPECT_FLOAT_EQ (valueOf (p, "servo"), 1.2f);
              EXPECT_FLOAT_EQ (valueOf (p, "regen"), 0.0f);
              EXPECT_FLOAT_EQ (valueOf (p, "bias"), 0.55f);
              EXPECT_FLOAT_EQ (valueOf (p, "drive"), 1.0f);
              EXPECT_FLOAT_EQ (valueOf (p, "lfoRate"), 0.5f);
              EXPECT_FLOAT_EQ (valueOf (p, "wow"), 0.5f);
              EXPECT_FALSE (p.paramStateXml().contains ("ghost"));
          } },
        { "base entries that are no finite numbers",
          chunkOf (R"(<KELDRA><KDPRESETBASE name="B" park="nan" drive="1e999" mix="0.25"/></KELDRA>)"),
          [] (auto& p) {
              EXPECT_EQ (p.presetBaseName, "B");
              // Base entries that are not finite are dropped one by one, while the finite mix
              // entry and the name still apply.
              EXPECT_EQ (p.presetBase, (std::map<juce::String, float> { { "mix", 0.25f } }));
          } },
        { "two bases", chunkOf (R"(<KELDRA><KDPRESETBASE name="First"/><KDPRESETBASE name="Second"/></KELDRA>)"),
          [] (auto& p) {
              // With two bases the first wins, and the next save holds a single KDPRESETBASE
              // element.
              EXPECT_EQ (p.presetBaseName, "First");
              EXPECT_EQ (p.paramStateXml().indexOf ("KDPRESETBASE"), p.paramStateXml().lastIndexOf ("KDPRESETBASE"));
          } },
        { "a base name longer than any name of ours",
          chunkOf ("<KELDRA><KDPRESETBASE name=\"" + repeated ("\\", 50000) + "\" mix=\"0.25\"/></KELDRA>"),
          [] (auto& p) {
              // A 50000-character name is cleared rather than kept, while the base's entries still
              // apply.
              EXPECT_EQ (p.presetBaseName, "");
              EXPECT_EQ (p.presetBase, (std::map<juce::String, float> { { "mix", 0.25f } }));
          } },
        { "controller as text", chunkOf (R"(<KELDRA learnedCC="abc"/>)"), [] (auto& p) { EXPECT_EQ (p.learnedCC.load(), -1); } },
        { "controller above 127", chunkOf (R"(<KELDRA learnedCC="300"/>)"), [] (auto& p) { EXPECT_EQ (p.learnedCC.load(), -1); } },
        { "controller below -1", chunkOf (R"(<KELDRA learnedCC="-5"/>)"), [] (auto& p) { EXPECT_EQ (p.learnedCC.load(), -1); } },
        { "controller 64", chunkOf (R"(<KELDRA learnedCC="64"/>)"), [] (auto& p) { EXPECT_EQ (p.learnedCC.load(), 64); } },
    };

    for (const auto& [what, chunk, check] : cases)
    {
        SCOPED_TRACE (what);
        ChainProcessor processor;
        // learnedCC starts at 9, so the expected -1 for the text, 300 and -5 cases shows that a
        // bad controller is replaced, not ignored; 64 lies in the kept range up to 127.
        processor.learnedCC = 9;
        load (processor, chunk);
        check (processor);
        expectSaneState (processor);
    }
}

// Mutations of a valid chunk: each one is either refused, leaving the state as it was, or
// applied, leaving a state that holds only finite values.
TEST (StateBadInput, MutatedChunksAreRefusedOrAppliedWhole)
{
    // Every parameter is moved to normalised 0.3, and a controller and a base are set, so the
    // valid chunk has content in each part a mutation can hit.
    ChainProcessor processor;
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (0.3f);
    processor.learnedCC = 3;
    processor.capturePresetBase ("Fuzz", false);
    const auto valid = stateOf (processor);

    // These characters keep a mutation close to XML. The size minus one used below leaves out the
    // string's terminating zero.
    const char xmlish[] = "<>/=\"' &;#x0123456789.eE-+naifKELDRAPARMvluid!?[]";
    int refusedCount = 0, appliedCount = 0;
    for (const juce::int64 seed : { 1, 2, 3 })
    {
        juce::Random random (seed);
        for (int round = 0; round < 400; ++round)
        {
            juce::MemoryBlock chunk (valid);
            auto* data = static_cast<char*> (chunk.getData());
            const auto size = (int) chunk.getSize();
            switch (random.nextInt (6))
            {
                case 0:
                    // Up to 8 bytes anywhere, header included, get random values.
                    for (int n = 1 + random.nextInt (8); --n >= 0;)
                        data[random.nextInt (size)] = (char) random.nextInt (256);
                    break;
                case 1:
                    // Indices 8 to size - 2 leave the 8-byte header and the final zero byte
                    // untouched, so only the text changes.
                    for (int n = 1 + random.nextInt (8); --n >= 0;)
                        data[8 + random.nextInt (size - 9)] = xmlish[random.nextInt ((int) sizeof (xmlish) - 1)];
                    break;
                case 2:
                    // Truncates to a random size below the original, possibly to nothing.
                    chunk.setSize ((size_t) random.nextInt (size));
                    break;
                case 3:
                {
                    const int from = random.nextInt (size), length = random.nextInt (size - from);
                    // The slice is copied out first, because inserting into the chunk may move the
                    // bytes that data points at.
                    const juce::MemoryBlock slice (data + from, (size_t) length);
                    chunk.insert (slice.getData(), slice.getSize(), (size_t) random.nextInt (size));
                    break;
                }
                case 4:
                {
                    // Removal starts at byte 8 or later, which keeps the header; the length field
                    // may then overstate the text.
                    const int from = 8 + random.nextInt (size - 8);
                    chunk.removeSection ((size_t) from, (size_t) random.nextInt (size - from));
                    break;
                }
                default:
                {
                    const auto length = (juce::uint32) random.nextInt64();
                    // Overwrites the length field, bytes 4 to 7, with a random 32-bit value.
                    chunk.copyFrom (&length, 4, sizeof (length));
                    break;
                }
            }

            // Reloading the valid chunk resets the processor each round, and the snapshot is taken
            // after that load rather than reusing valid.
            load (processor, valid);
            const auto before = stateOf (processor);
            load (processor, chunk);
            if (stateOf (processor) == before)
            {
                ++refusedCount;
                continue;
            }
            ++appliedCount;
            SCOPED_TRACE ("seed " + std::to_string (seed) + ", round " + std::to_string (round));
            expectSaneState (processor);
        }
    }
    // Both outcomes must have been exercised, or the mutations test nothing.
    EXPECT_GT (refusedCount, 100);
    EXPECT_GT (appliedCount, 100);
}
