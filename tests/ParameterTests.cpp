/*
 * Builds PluginProcessor instances and checks what a host sees against the expectedParameters
 * table: index order, IDs, names, labels, ranges, steps, defaults and default texts. It also
 * checks the band names shared by four, the choice lists, how set values are clamped and snapped
 * through ProcessorHarness, the accepted bus layouts and the fixed plug-in answers. Each test
 * builds its own processor, so no test depends on another's state.
 */
#include "support/ExpectedParameters.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <set>

namespace ostra::test
{
TEST (Parameters, TableMatchesHostOrderIdsRangesDefaultsAndTexts)
{
    PluginProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto expected = expectedParameters();
    // Both the processor and the table must hold 43 entries before they are walked in step. The
    // table's size is a size_t, hence 43u.
    ASSERT_EQ (parameters.size(), 43);
    ASSERT_EQ (expected.size(), 43u);

    for (int index = 0; index < 43; ++index)
    {
        const auto& e = expected[(size_t) index];
        SCOPED_TRACE (e.id.toStdString());
        // A null here ends the test, because the range and text checks below need a ranged
        // parameter.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterIndex(), index);
        EXPECT_EQ (parameter->getParameterID(), e.id);
        EXPECT_EQ (parameter->getName (100), e.name);
        EXPECT_EQ (parameter->getLabel(), e.label);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.minimum);
        EXPECT_FLOAT_EQ (range.end, e.maximum);
        // A skew of 1 means the normalised value maps linearly onto [start, end].
        EXPECT_FLOAT_EQ (range.skew, 1.0f);

        using Kind = ExpectedParameter::Kind;

        switch (e.kind)
        {
            case Kind::floating:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
                // Only float parameters are checked for their step. Booleans and choices are
                // checked for their class alone.
                EXPECT_FLOAT_EQ (range.interval, e.step);
                break;
            case Kind::boolean:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                break;
            case Kind::choice:
                EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameter), nullptr);
                break;
        }

        // getDefaultValue is normalised, so it is converted back to the plain value before
        // comparing. The tree's raw value must already hold that same plain default.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), e.defaultValue);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (e.id)->load(), e.defaultValue);
        EXPECT_EQ (parameter->getCurrentValueAsText(), e.defaultText);
    }
}

TEST (Parameters, IdsAreUniqueAndBandNamesAreSharedByFour)
{
    PluginProcessor processor;
    std::set<juce::String> ids;
    std::map<juce::String, int> nameCount;

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ids.insert (ranged->getParameterID());
        // Names are read at up to 100 characters, the same length the table check uses.
        ++nameCount[ranged->getName (100)];
    }

    EXPECT_EQ (ids.size(), 43u);

    // Each of these per-band names must appear exactly four times, once for each band.
    for (const auto* name : { "Pan Center", "Pan Depth", "Rate", "Phase", "Width", "LFO Shape", "Sync Division", "Band Bypass", "Band Solo" })
        EXPECT_EQ (nameCount[name], 4) << name;
}

TEST (Parameters, ChoiceListsAreTheShapesAndDivisions)
{
    PluginProcessor processor;
    auto* shape = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("b1Shape"));
    auto* division = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("b4Division"));
    ASSERT_NE (shape, nullptr);
    ASSERT_NE (division, nullptr);

    EXPECT_EQ (shape->choices, juce::StringArray ({ "Sine", "Triangle", "Square", "Saw Up", "Saw Down", "Random Hold" }));
    // Order matters here: a choice parameter's value is its index into these lists.
    EXPECT_EQ (division->choices, juce::StringArray ({ "2 bars", "1/1D", "1 bar", "1/2D", "1/2", "1/4D", "1/4", "1/8D", "1/8", "1/16D", "1/16", "1/32" }));
}

TEST (Parameters, ValuesAreClampedAndSnappedLikeAHostWouldSeeThem)
{
    struct Case
    {
        const char* id;
        float set, expected;
    };

    // Each row reads back the snapped value. b2Rate's 3.142 shows a step of 0.001, and xover1's
    // 170 and 50 show a step of 1 and a floor of 50. b1Shape's 5 is the last of six choices. sync
    // turning 0.3 into 0 and b4Solo turning 0.7 into 1 show booleans going to the nearer end.
    const Case cases[] = {
        { "b2Rate", 0.001f, 0.01f },
        { "b2Rate", 50.0f, 12.0f },
        { "b2Rate", 3.14159f, 3.142f },
        { "xover1", 170.4f, 170.0f },
        { "xover1", 10.0f, 50.0f },
        { "xover3", 99999.0f, 16000.0f },
        { "mix", 33.33f, 33.3f },
        { "output", -30.0f, -24.0f },
        { "b3Pan", -150.0f, -100.0f },
        { "b1Shape", 9.0f, 5.0f },
        { "b1Division", 9.0f, 9.0f },
        { "sync", 0.3f, 0.0f },
        { "b4Solo", 0.7f, 1.0f },
        // Crossovers may cross; the parameter set keeps them as set.
        { "xover2", 300.0f, 300.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh harness per row keeps one row's value from leaking into the next. xover1 is set
        // to 700 first so that xover2 at 300 lies below it.
        ProcessorHarness h;
        h.set ("xover1", 700.0f);
        h.set (c.id, c.set);
        EXPECT_NEAR (h.get (c.id), c.expected, 1.0e-4f) << c.id << " set to " << c.set;
    }
}

TEST (Processor, AcceptsOnlyStereoInAndStereoOut)
{
    PluginProcessor processor;
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set input, output;
        bool supported;
    };

    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
    };

    for (const auto& c : cases)
    {
        // Each layout has exactly one input bus and one output bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported) << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (noInput));

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (Processor, GivesTheFixedAnswers)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.getName(), "Ostra Tolvane");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (7), "");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    // There is only one program. Switching to another program or renaming one changes nothing, and
    // other indices have empty names.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "x");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    // createPluginFilter is the plug-in entry point. It must return a PluginProcessor with the
    // full parameter set, and the unique_ptr deletes that object.
    std::unique_ptr<juce::AudioProcessor> fromEntry (createPluginFilter());
    ASSERT_NE (dynamic_cast<PluginProcessor*> (fromEntry.get()), nullptr);
    EXPECT_EQ (fromEntry->getParameters().size(), 43);
}

TEST (Processor, LiveDataStartsAtItsConstructionValues)
{
    PluginProcessor processor;
    // Before prepareToPlay, the live feed reports 48000 Hz. prepareToPlay then replaces that rate
    // with the host's.
    EXPECT_EQ (processor.liveFeed.sampleRate(), 48000.0);
    EXPECT_EQ (processor.liveFeed.numPendingFrames(), 0);

    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (processor.liveFeed.bandLevel ((size_t) b), 0.0f);
        EXPECT_EQ (processor.liveFeed.bandPosition ((size_t) b), 0.0f);
    }

    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (processor.liveFeed.sampleRate(), 44100.0);
}
} // namespace ostra::test
