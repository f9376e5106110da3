/*
 * Pins down the processor's binary state: a four-byte magic, a little-endian byte count,
 * single-line UTF-8 XML rooted at OstraState with one PARAM per parameter, and a trailing zero.
 * The helpers save a processor, build blobs in that layout around any XML text, and take every
 * parameter's raw value so a load can be compared before and after. The tests cover round trips
 * and the rejection of blobs that are not this state. They also cover the lenient rules for blobs
 * that are: root case ignored, clamping and snapping, later duplicates winning, missing values
 * going to defaults and unknown ids kept.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace ostra::test
{
namespace
{
    juce::MemoryBlock saveState (PluginProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    /** A blob in the host format around the given XML text. */
    juce::MemoryBlock blobWithXml (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        const auto utf8 = xmlText.toUTF8();
        // strlen counts encoded bytes up to the first zero, not characters, which is what the
        // length field holds.
        const auto length = (int) std::strlen (utf8.getAddress());
        out.writeInt (length);
        out.write (utf8.getAddress(), (size_t) length);
        out.writeByte (0);
        out.flush();
        return block;
    }

    // Keyed by parameter id so two processors compare without regard to order; the values are the
    // raw ones the audio code reads.
    std::map<juce::String, float> allValues (PluginProcessor& processor)
    {
        std::map<juce::String, float> values;

        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                values[ranged->getParameterID()] = processor.apvts.getRawParameterValue (ranged->getParameterID())->load();

        return values;
    }

    /** A processor whose every parameter differs from its default. */
    void changeEverything (ProcessorHarness& h)
    {
        for (auto* p : h.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            const auto normal = ranged->getValue();
            ranged->setValueNotifyingHost (normal > 0.5f ? 0.1f : 0.9f);
        }
    }
} // namespace

TEST (State, BlobIsMagicLengthXmlAndATrailingZero)
{
    PluginProcessor processor;
    const auto blob = saveState (processor);
    const auto* bytes = static_cast<const uint8_t*> (blob.getData());

    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (bytes[0], 'V');
    EXPECT_EQ (bytes[1], 'C');
    EXPECT_EQ (bytes[2], '2');
    EXPECT_EQ (bytes[3], '!');
    // The 8-byte header plus the trailing zero make 9, so a 500-byte blob must declare 491.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // Reads exactly the declared length from offset 8, leaving the trailing zero out.
    const juce::String xml (juce::CharPointer_UTF8 ((const char*) bytes + 8), blob.getSize() - 9);
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (xml.containsChar ('\n'));

    const auto parsed = juce::parseXML (xml);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "OstraState");
    // One child per parameter; a later test confirms the processor has 43.
    EXPECT_EQ (parsed->getNumChildElements(), 43);

    for (auto* param : parsed->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        EXPECT_TRUE (param->hasAttribute ("id"));
        EXPECT_TRUE (param->hasAttribute ("value"));
    }
}

TEST (State, RoundTripsIntoAnotherProcessor)
{
    ProcessorHarness source;
    changeEverything (source);
    const auto blob = saveState (source.processor);

    PluginProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (allValues (target), allValues (source.processor));
    // changeEverything moved every parameter, so a fresh processor must differ, showing the load
    // really set values.
    EXPECT_NE (allValues (target), allValues (*std::make_unique<PluginProcessor>()));
    // Byte equality also rules out any reordering or reformatting on the way through.
    EXPECT_EQ (saveState (target), blob);
}

TEST (State, IgnoresBlobsThatAreNotOurs)
{
    const auto valid = []
    {
        ProcessorHarness h;
        changeEverything (h);
        return saveState (h.processor);
    }();

    auto withByte = [&valid] (size_t index, uint8_t value)
    {
        auto copy = valid;
        static_cast<uint8_t*> (copy.getData())[index] = value;
        return copy;
    };

    // memcpy writes in host byte order; the check below makes sure that matches the blob's
    // little-endian field.
    auto withLength = [&valid] (int32_t length)
    {
        auto copy = valid;
        std::memcpy (static_cast<char*> (copy.getData()) + 4, &length, 4);
        // The case is only what it says if the blob's length field (little-endian) now reads so.
        EXPECT_EQ ((int32_t) juce::ByteOrder::littleEndianInt (copy.begin() + 4), length);
        return copy;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };

    // Each entry is too short, has the wrong magic or length, or wraps XML that must not be taken
    // as a state; every one must leave all parameters at their defaults.
    const Case cases[] = {
        { "empty", {} },
        { "8 bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "other magic", withByte (0, 'X') },
        { "zero length", withLength (0) },
        { "negative length", withLength (-5) },
        { "truncated XML", blobWithXml ("<OstraState><PARAM id=\"mix\" value=\"5\"/") },
        { "unbalanced XML", blobWithXml ("<OstraState><PARAM id=\"mix\" value=\"5\"/>") },
        { "not XML", blobWithXml ("mix=5") },
        { "other root", blobWithXml ("<OtherState><PARAM id=\"mix\" value=\"5\"/></OtherState>") },
        { "invalid UTF-8", withByte (valid.getSize() - 12, 0xff) },
        { "overlong UTF-8", blobWithXml (juce::String::fromUTF8 ("<OstraState><P\xc1\xad"
                                                                 "AM id=\"mix\" value=\"5\"/></OstraState>")) },
        // The XML reader would never return from these.
        { "instruction then text in the root", blobWithXml ("<OstraState><?x?>t<PARAM id=\"mix\" value=\"5\"/></OstraState>") },
        { "instruction in an element", blobWithXml ("<OstraState><PARAM id=\"mix\" value=\"5\"><?x?>t</PARAM></OstraState>") },
    };

    // A fresh harness per case, so one bad blob cannot shift the next case's starting values.
    for (const auto& c : cases)
    {
        ProcessorHarness h;
        const auto before = allValues (h.processor);
        h.processor.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_EQ (allValues (h.processor), before) << c.what;
    }
}

TEST (State, LengthBeyondTheDataParsesTheBytesPresent)
{
    auto blob = blobWithXml ("<OstraState><PARAM id=\"mix\" value=\"25\"/></OstraState>");
    // Declares far more bytes than follow; the load parses what is present instead of refusing, so
    // mix still becomes 25.
    const int32_t huge = 1 << 30;
    std::memcpy (static_cast<char*> (blob.getData()) + 4, &huge, 4);

    ProcessorHarness h;
    h.processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (h.get ("mix"), 25.0f);
}

TEST (State, RootNameIsMatchedWithoutRegardToCase)
{
    ProcessorHarness h;
    const auto blob = blobWithXml ("<ostraSTATE><PARAM id=\"mix\" value=\"40\"/></ostraSTATE>");
    h.processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (h.get ("mix"), 40.0f);
}

TEST (State, MissingParamKeepsItsValueAndParamWithoutValueGoesToDefault)
{
    ProcessorHarness h;
    h.set ("mix", 30.0f);
    h.set ("output", -6.0f);

    // mix is absent, output has no value and b2Pan has one; these give three different outcomes.
    const auto blob = blobWithXml ("<OstraState><PARAM id=\"output\"/><PARAM id=\"b2Pan\" value=\"-40\"/></OstraState>");
    h.processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (h.get ("mix"), 30.0f);
    EXPECT_FLOAT_EQ (h.get ("output"), 0.0f);
    EXPECT_FLOAT_EQ (h.get ("b2Pan"), -40.0f);

    // The next save holds every parameter again.
    const auto saved = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (saveState (h.processor).getData()) + 8));
    ASSERT_NE (saved, nullptr);
    EXPECT_NE (saved->getChildByAttribute ("id", "mix"), nullptr);
}

TEST (State, LoadedValuesAreClampedAndSnapped)
{
    ProcessorHarness h;
    // xover1 above its range clamps to 800, b1Rate rounds to its 0.001 grid, and the stepped
    // b3Shape 4.4 snaps to 4.
    const auto blob = blobWithXml ("<OstraState><PARAM id=\"xover1\" value=\"2000.7\"/><PARAM id=\"b1Rate\" value=\"0.12345\"/>"
                                   "<PARAM id=\"b3Shape\" value=\"4.4\"/></OstraState>");
    h.processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (h.get ("xover1"), 800.0f);
    EXPECT_NEAR (h.get ("b1Rate"), 0.123f, 1.0e-6f);
    EXPECT_FLOAT_EQ (h.get ("b3Shape"), 4.0f);
}

TEST (State, RepeatedAttributesCountOnceAndALoadedStateSavesTheSameBytesEveryTime)
{
    ProcessorHarness h;
    // mix has two value attributes and then a second PARAM; only that later 60 counts. b1Solo at
    // 0.3 is below one half and reads as off, and the EXTRA element with a repeated attribute does
    // not stop the load.
    const auto blob = blobWithXml ("<OstraState><PARAM id=\"mix\" value=\"25\" value=\"80\"/><PARAM id=\"b1Solo\" value=\"0.3\"/>"
                                   "<PARAM id=\"mix\" value=\"60\"/><EXTRA a=\"1\" a=\"2\"/></OstraState>");
    h.processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (h.get ("mix"), 60.0f); // the later entry for the same parameter wins
    EXPECT_EQ (h.get ("b1Solo"), 0.0f);

    const auto saved = saveState (h.processor);
    PluginProcessor again;
    again.setStateInformation (saved.getData(), (int) saved.getSize());
    // However messy the input, what gets saved loads and saves again to the same bytes.
    EXPECT_EQ (saveState (again), saved);
}

TEST (State, UnknownParamIsKeptOnTheNextSaveAndChangesNothing)
{
    ProcessorHarness h;
    // b9Warp names no parameter: it must not add one, and the next save carries it back with its
    // value text unchanged.
    const auto blob = blobWithXml ("<OstraState><PARAM id=\"b9Warp\" value=\"3\"/><PARAM id=\"mix\" value=\"55\"/></OstraState>");
    h.processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (h.get ("mix"), 55.0f);
    EXPECT_EQ (h.processor.getParameters().size(), 43);

    const auto saved = saveState (h.processor);
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8));
    ASSERT_NE (xml, nullptr);
    const auto* unknown = xml->getChildByAttribute ("id", "b9Warp");
    ASSERT_NE (unknown, nullptr);
    EXPECT_EQ (unknown->getStringAttribute ("value"), "3");
}
} // namespace ostra::test

namespace ostra::test
{
TEST (State, EveryParameterReadsBackWhatTheHostSawWhenTheStateWasSaved)
{
    // What a host (and pluginval) does: set parameters to arbitrary normalised values, save, set
    // them to other values, restore, and expect each to report what it reported before.
    std::mt19937 rng (8);
    // The fixed seed above keeps the random values the same on every run.
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    PluginProcessor processor;

    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (unit (rng));

    // Reads back getValue rather than keeping what was sent, since a stepped or switch parameter
    // may report a snapped value.
    std::vector<float> reported;
    for (auto* parameter : processor.getParameters())
        reported.push_back (parameter->getValue());

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (unit (rng));

    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    // Indexed by getParameterIndex so each parameter is compared with its own earlier reading.
    for (auto* parameter : processor.getParameters())
        EXPECT_FLOAT_EQ (parameter->getValue(), reported[(size_t) parameter->getParameterIndex()]) << parameter->getName (100);
}

TEST (State, SwitchesReportZeroOrOneWhateverTheHostSends)
{
    PluginProcessor processor;
    auto* sync = processor.apvts.getParameter ("sync");

    // Normalised 0.5 and above is on, below is off; the host-facing value and the raw value the
    // audio reads both report exactly 0 or 1.
    for (const auto& [sent, expected] : { std::pair { 0.723f, 1.0f }, { 0.5f, 1.0f }, { 0.49f, 0.0f }, { 0.0f, 0.0f }, { 1.0f, 1.0f } })
    {
        sync->setValueNotifyingHost (sent);
        EXPECT_EQ (sync->getValue(), expected) << sent;
        EXPECT_EQ (processor.apvts.getRawParameterValue ("sync")->load(), expected) << sent;
    }
}
} // namespace ostra::test
