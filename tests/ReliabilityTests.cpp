#include "gui/PluginEditor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <thread>

namespace ostra::test
{
namespace
{
    /** Sets every parameter to a random normalised value, as erratic host automation would. */
    void randomiseParameters (PluginProcessor& processor, std::mt19937& rng, float probability = 1.0f)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        for (auto* parameter : processor.getParameters())
            if (unit (rng) < probability)
                parameter->setValueNotifyingHost (unit (rng));
    }

    bool isNormalOrZero (float x) { return std::isfinite (x) && std::fpclassify (x) != FP_SUBNORMAL; }
} // namespace

TEST (HostStyle, AnySampleRateAndBlockSizeWithAutomationGivesFiniteNormalOutput)
{
    std::mt19937 rng (99);
    std::uniform_int_distribution<int> blockSize (1, 4096);

    for (const auto sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        ProcessorHarness h (sampleRate, 512);
        FixedTempoPlayHead playHead (137.0);
        h.processor.setPlayHead (&playHead);
        juce::MidiBuffer midi;
        int bad = 0;

        for (int block = 0; block < 120; ++block)
        {
            // Blocks larger than announced, and a host that prepares again mid-stream.
            if (block == 60)
                h.processor.prepareToPlay (sampleRate, 64);

            randomiseParameters (h.processor, rng, 0.3f);
            auto buffer = makeNoise (blockSize (rng), 1.0f, (unsigned) block);

            // Tiny input, to tempt denormals out of the decaying filters.
            if (block % 10 == 9)
                buffer.applyGain (1.0e-36f);

            h.processor.processBlock (buffer, midi);
            h.processor.liveFeed.discardFrames();

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    bad += isNormalOrZero (buffer.getSample (c, i)) ? 0 : 1;

            for (size_t b = 0; b < 4; ++b)
                bad += std::isfinite (h.processor.liveFeed.bandLevel (b)) ? 0 : 1;
        }

        EXPECT_EQ (bad, 0);
        h.processor.setPlayHead (nullptr);
    }
}

TEST (HostStyle, StateRestoredIntoAFreshInstanceGivesIdenticalAudio)
{
    std::mt19937 rng (4);
    ProcessorHarness original (44100.0, 333), restored (44100.0, 333);
    randomiseParameters (original.processor, rng);
    original.set ("b4Solo", 0.0f);

    juce::MemoryBlock state;
    original.processor.getStateInformation (state);
    restored.processor.setStateInformation (state.getData(), (int) state.getSize());

    auto a = makeNoise (20000), b = a;

    for (auto* h : { &original, &restored })
        h->processor.prepareToPlay (44100.0, 333);

    original.process (a, 333);
    restored.process (b, 333);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()), 0);
}

TEST (NonFiniteInput, OneBadSampleDoesNotSilenceTheTrack)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 3.0e38f })
    {
        for (const auto blockSize : { 1, 64, 512 })
        {
            ProcessorHarness h (48000.0, blockSize);
            auto buffer = makeNoise (4096);
            buffer.setSample (0, 1000, bad);
            buffer.setSample (1, 2500, bad);
            h.process (buffer, blockSize);

            int nonFinite = 0;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 4096; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)) && i != 1000 && i != 2500) // mid and side mix the channels
                        ++nonFinite;

            EXPECT_EQ (nonFinite, 0) << bad << ", block " << blockSize;

            // The filters recovered: the band levels of a later block are finite again.
            auto more = makeNoise (blockSize);
            juce::MidiBuffer midi;
            h.processor.processBlock (more, midi);
            EXPECT_TRUE (std::isfinite (h.processor.liveFeed.bandLevel (1)));
        }
    }
}

TEST (NonFiniteInput, StateValuesThatAreNotNumbersGoToTheDefault)
{
    ProcessorHarness h;
    h.set ("b1Rate", 5.0f);
    h.set ("mix", 20.0f);
    auto xml = juce::parseXML ("<OstraState><PARAM id=\"b1Rate\" value=\"nan\"/><PARAM id=\"mix\" value=\"-nan\"/><PARAM id=\"b2Pan\" value=\"inf\"/></OstraState>");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    h.processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_NEAR (h.get ("b1Rate"), 0.1f, 1.0e-6f);
    EXPECT_EQ (h.get ("mix"), 100.0f);
    EXPECT_EQ (h.get ("b2Pan"), 100.0f); // infinity is a number: clamped like any other
}

TEST (Stress, AudioThreadRunsWhileTheMessageThreadLoadsStatesAndOpensEditors)
{
    ProcessorHarness h (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, badSamples { 0 };

    std::thread audio ([&]
                       {
                           auto buffer = makeNoise (256);
                           juce::MidiBuffer midi;

                           while (running.load())
                           {
                               h.processor.processBlock (buffer, midi);

                               for (int i = 0; i < 256; ++i)
                                   badSamples += std::isfinite (buffer.getSample (0, i)) ? 0 : 1;

                               buffer = makeNoise (256, 0.5f, (unsigned) blocks.load());
                               ++blocks;
                           } });

    std::mt19937 rng (12);
    std::vector<juce::MemoryBlock> states;

    for (int i = 0; i < 4; ++i)
    {
        ProcessorHarness source;
        randomiseParameters (source.processor, rng);
        states.emplace_back();
        source.processor.getStateInformation (states.back());
    }

    const auto end = juce::Time::getMillisecondCounter() + 3000;
    int rounds = 0;

    while (juce::Time::getMillisecondCounter() < end || rounds < 3)
    {
        const auto& state = states[(size_t) rounds % states.size()];
        h.processor.setStateInformation (state.getData(), (int) state.getSize());
        randomiseParameters (h.processor, rng, 0.2f);

        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (h.processor.createEditorIfNeeded());
            auto& display = dynamic_cast<PluginEditor&> (*editor).crossoverDisplay;

            for (int tick = 0; tick < 5; ++tick)
            {
                display.timerCallback();
                juce::Thread::sleep (5);
            }

            juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
            juce::Graphics g (image);
            display.paintEntireComponent (g, false);
            h.processor.editorBeingDeleted (editor.get());
        }

        juce::MemoryBlock saved;
        h.processor.getStateInformation (saved);
        ++rounds;
    }

    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_EQ (badSamples.load(), 0);
}
} // namespace ostra::test

namespace ostra::test
{
TEST (Stress, StatesLoadOnAnotherThreadWhileTheMessageThreadMovesAndSavesParameters)
{
    // A host may load and save state on a thread of its own while the editor and automation move
    // parameters and the parameter tree writes them into its state on the message thread.
    ProcessorHarness h;
    std::mt19937 rng (21);
    std::vector<juce::MemoryBlock> states (4);

    for (auto& state : states)
    {
        ProcessorHarness source;
        randomiseParameters (source.processor, rng);
        source.processor.getStateInformation (state);
    }

    std::atomic<bool> running { true };
    std::atomic<int> loads { 0 };

    std::thread loader ([&]
                        {
                            while (running.load())
                            {
                                const auto& state = states[(size_t) loads.load() % states.size()];
                                h.processor.setStateInformation (state.getData(), (int) state.getSize());
                                juce::MemoryBlock saved;
                                h.processor.getStateInformation (saved);
                                ++loads;
                            } });

    const auto end = juce::Time::getMillisecondCounter() + 1500;

    while (juce::Time::getMillisecondCounter() < end || loads.load() < 20)
    {
        randomiseParameters (h.processor, rng, 0.3f);
        h.processor.apvts.copyState(); // brings the tree up to date, as its timer does
    }

    running = false;
    loader.join();

    // Whatever interleaving happened, a save loads into a fresh instance with the same values.
    juce::MemoryBlock saved;
    h.processor.getStateInformation (saved);
    ProcessorHarness restored;
    restored.processor.setStateInformation (saved.getData(), (int) saved.getSize());

    for (auto* parameter : h.processor.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
        EXPECT_EQ (h.get (id), restored.get (id)) << id;
    }
}
// JUCE's LV2 TTL writer (juce_lv2_helper, run by the build) makes an LV2 processor and its editor
// on the thread that dispatches JUCE's messages, with no plug-in message thread running. Holding
// the message thread's rest then started JUCE's plug-in thread as a second dispatcher, which ran
// the attachments' updates while the editor was being built: a crash in about one build in six.
TEST (PlugInThreads, APlugInMadeOnTheDispatchingThreadStartsNoOtherDispatcherUntilItPlays)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    PluginProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_LV2);

    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    juce::WaitableEvent ran;
    juce::MessageManager::callAsync ([&ran]
                                     { ran.signal(); });
    EXPECT_FALSE (ran.wait (200)) << "another thread ran a message this thread was to dispatch";
}
} // namespace ostra::test
