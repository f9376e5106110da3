/*
 * Checks what the processor publishes through its live feed: one level per band after each block,
 * and a queue of output frames that holds at most 8191 pending frames when nobody reads it and
 * keeps their order and values across the end of its storage. An empty block sets every level to
 * zero but leaves band positions and the queue as they were. It also checks that processBlock
 * neither allocates nor locks across SIMD targets, block sizes and host automation, and that the
 * guard doing the counting does see both.
 */
#include "support/ProcessorHarness.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

namespace ostra::test
{
// A full-scale 16 kHz sine lies far above every crossover, wholly in band 4, whose level reads
// 1 / sqrt 2 whatever bypass, mix and output do to what is heard; silence then reads zero.
TEST (LiveFeed, FullScaleSineInOneCentredBandReadsOneOverRootTwoAndSilenceZero)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> settings;
    };

    const Case cases[] = {
        { "neutral", {} },
        { "band bypassed, mix 0 %, output -24 dB", { { "b4Bypass", 1.0f }, { "mix", 0.0f }, { "output", -24.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A sample rate of 48 kHz with blocks of 480 samples.
        ProcessorHarness h (48000.0, 480);
        h.makeNeutral();
        // With crossovers at 50, 250 and 1200 Hz, a 16 kHz tone sits far above the top one, so all
        // of it falls in band index 3.
        h.set ("xover1", 50.0f);
        h.set ("xover2", 250.0f);
        h.set ("xover3", 1200.0f);

        for (const auto& [id, value] : c.settings)
            h.set (id, value);

        h.processor.prepareToPlay (48000.0, 480);

        // 160 whole cycles per block.
        auto buffer = makeSine (9600, 16000.0, 48000.0);
        h.process (buffer, 480);

        const auto& feed = h.processor.liveFeed;
        // Index 3 is band 4; the RMS of a unit-amplitude sine is 1 / sqrt 2, about 0.7071.
        EXPECT_NEAR (feed.bandLevel (3), 1.0 / std::sqrt (2.0), 1.0e-3);

        for (size_t b = 0; b < 3; ++b)
            EXPECT_LT (feed.bandLevel (b), 1.0e-3f) << b;

        // 48000 silent samples run as 100 blocks of 480 before the levels are read.
        juce::AudioBuffer<float> silence (2, 48000);
        silence.clear();
        h.process (silence, 480);

        for (size_t b = 0; b < 4; ++b)
            EXPECT_LT (feed.bandLevel (b), 1.0e-6f) << b;
    }
}

TEST (LiveFeed, QueueHoldsTheOutputAndAtMost8191FramesWhenNobodyReads)
{
    ProcessorHarness h;
    auto buffer = makeNoise (10000);
    h.process (buffer);

    auto& feed = h.processor.liveFeed;
    // Of the 10000 output frames, only 8191 stay pending; the frames after them are not queued.
    EXPECT_EQ (feed.numPendingFrames(), 8191);

    // The pending frames are the oldest output frames, in order.
    int i = 0;
    const auto drained = feed.drainFrames ([&] (const LiveFeed::Frame& frame)
                                           {
                                               // The buffer holds the processed output after
                                               // h.process, so the queued frames are compared with
                                               // it directly.
                                               EXPECT_EQ (frame.left, buffer.getSample (0, i));
                                               EXPECT_EQ (frame.right, buffer.getSample (1, i));
                                               ++i; });
    // drainFrames returns how many frames it handed to the callback, and it empties the queue.
    EXPECT_EQ (drained, 8191);
    EXPECT_EQ (feed.numPendingFrames(), 0);

    auto more = makeNoise (100);
    h.process (more);
    // Once drained, the queue has room again, so all 100 new frames are pending.
    EXPECT_EQ (feed.numPendingFrames(), 100);
    feed.discardFrames();
    EXPECT_EQ (feed.numPendingFrames(), 0);
}

TEST (LiveFeed, FramesPushedAcrossTheWrapComeOutInOrderWithTheirValues)
{
    LiveFeed feed;
    // Pushing and draining 8000 frames moves both ends of the queue to position 8000.
    const auto before = makeNoise (8000, 0.5f, 5);
    feed.pushFrames (before.getReadPointer (0), before.getReadPointer (1), 8000);
    EXPECT_EQ (feed.drainFrames ([] (const LiveFeed::Frame&) {}), 8000);

    // The next 512 frames wrap round the end of the queue's storage: 192 before it, 320 after.
    for (const auto seed : { 6u, 7u })
    {
        const auto block = makeNoise (512, 0.5f, seed);
        feed.pushFrames (block.getReadPointer (0), block.getReadPointer (1), 512);
        int i = 0;
        feed.drainFrames ([&] (const LiveFeed::Frame& frame)
                          {
                              EXPECT_EQ (frame.left, block.getSample (0, i)) << i;
                              EXPECT_EQ (frame.right, block.getSample (1, i)) << i;
                              ++i; });
        EXPECT_EQ (i, 512);
    }
}

TEST (LiveFeed, EmptyBlockPublishesZeroLevelsAndKeepsPositions)
{
    ProcessorHarness h;
    auto buffer = makeNoise (3000);
    h.process (buffer);

    std::array<float, 4> positions;
    for (size_t b = 0; b < 4; ++b)
        positions[b] = h.processor.liveFeed.bandPosition (b);

    const auto queued = h.processor.liveFeed.numPendingFrames();
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    h.processor.processBlock (empty, midi);

    for (size_t b = 0; b < 4; ++b)
    {
        // The level reads exactly zero, while the positions and the pending count stay as they
        // were.
        EXPECT_EQ (h.processor.liveFeed.bandLevel (b), 0.0f);
        EXPECT_EQ (h.processor.liveFeed.bandPosition (b), positions[b]);
    }

    EXPECT_EQ (h.processor.liveFeed.numPendingFrames(), queued);
}

TEST (Realtime, ProcessBlockAllocatesNothingAndTakesNoLock)
{
    // Without the hooks, nothing could be counted, so the test is skipped.
    if (! RealtimeGuard::hooksActive())
        GTEST_SKIP() << "the sanitizer owns the allocator in this build";

    for (const auto target : targetsToTest ("Real-time guard"))
        for (const auto blockSize : { 1, 64, 512 })
        {
            // Each SIMD target is forced in turn, with block sizes of 1, 64 and 512.
            ForcedSimdTarget forced (target);
            ProcessorHarness h (48000.0, blockSize);
            // A play head with a fixed tempo of 97 BPM.
            FixedTempoPlayHead playHead (97.0);
            h.processor.setPlayHead (&playHead);
            auto buffer = makeNoise (blockSize);
            juce::MidiBuffer midi;

            for (int block = 0; block < 200; ++block)
            {
                // Host automation between blocks: crossovers glide, shapes and solos switch.
                h.set ("xover2", 300.0f + (float) (block * 37 % 4000));
                h.set ("b3Shape", (float) (block % 6));
                h.set ("b2Solo", (float) (block / 50 % 2));
                h.set ("sync", (float) (block / 25 % 2));

                // The guard is made after the parameter changes, so only what processBlock itself
                // does is counted.
                RealtimeGuard guard;
                h.processor.processBlock (buffer, midi);
                ASSERT_EQ (guard.allocations(), 0) << simd::targetName (target) << ", block size " << blockSize;
                ASSERT_EQ (guard.locks(), 0) << simd::targetName (target) << ", block size " << blockSize;
            }

            // The play head is a local, so it is detached before it goes out of scope.
            h.processor.setPlayHead (nullptr);
        }
}

TEST (Realtime, GuardSeesAllocationsAndLocks)
{
    if (! RealtimeGuard::hooksActive())
        GTEST_SKIP() << "the sanitizer owns the allocator in this build";

    // make_unique of a vector of 100 ints allocates at least twice (the vector and its storage),
    // and the mutex and the critical section each lock once.
    RealtimeGuard guard;
    auto vector = std::make_unique<std::vector<int>> (100);
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    juce::CriticalSection section;
    section.enter();
    section.exit();
    EXPECT_GE (guard.allocations(), 2);
    EXPECT_GE (guard.locks(), 2);
}
} // namespace ostra::test
