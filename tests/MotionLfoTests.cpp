/*
 * Checks MotionLfo's static helpers against hand-worked values. rate turns a synced division index
 * or a free rate into Hz, shapeValue maps a phase in [0, 1) to a shape's value, and offsetPhase
 * adds an offset in degrees and wraps the result. An instance holds one phase per slot in phases;
 * advance moves a slot, and value reads it together with an offset. The wrap tests require advance
 * and offsetPhase to equal a floor-based reference bit for bit.
 */
#include "dsp/MotionLfo.h"

#include <gtest/gtest.h>

namespace ostra::test
{
TEST (MotionLfo, SyncedAndFreeRates)
{
    struct Case
    {
        bool synced;
        float division, freeRate;
        double tempo, expectedHz;
    };

    // Expected Hz is beats per second over the division's length in beats. At 120 BPM (2 beats/s),
    // "1/16D" is 0.375 beats, so 2 / 0.375 ≈ 5.33 Hz. Index 5.6 rounds to 6, "1/4", one beat, so 2
    // Hz.
    const Case cases[] = {
        { true, 0, 0, 120, 0.25 }, // "2 bars": a cycle every 4 s
        { true, 1, 0, 120, 1.0 / 3.0 }, // "1/1D": every 3 s
        { true, 2, 0, 120, 0.5 }, // "1 bar": every 2 s
        { true, 6, 0, 90, 1.5 }, // "1/4" at 90 BPM
        { true, 11, 0, 120, 16.0 }, // "1/32"
        { true, 9, 0, 120, 120.0 / 60.0 / 0.375 }, // "1/16D"
        { true, 3, 0, 0, 0.0 }, // a tempo of 0 holds the LFO still
        { true, -4, 0, 120, 0.25 }, // indices outside the list are limited to it
        { true, 40, 0, 120, 16.0 },
        { true, 5.6f, 0, 120, 2.0 }, // index 6 after rounding
        { false, 3, 12.0f, 120, 12.0 },
        { false, 3, 0.01f, 0, (double) 0.01f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (MotionLfo::rate (c.synced, c.division, c.freeRate, c.tempo), c.expectedHz, 1.0e-12)
            << "synced " << c.synced << " division " << c.division << " tempo " << c.tempo;
}

TEST (MotionLfo, ShapesAtPhaseZeroAndHalf)
{
    // Step 0 of Random Hold has h = 12345, scaled from [0, 65535] onto [-1, 1] by h / 32767.5 - 1.
    const auto firstRandom = 12345.0f / 32767.5f - 1.0f;

    struct Case
    {
        int shape;
        float atZero, atHalf;
    };

    // Phase 0.5 falls in step 8 of 16, whose h is (20077 × 8 + 12345) mod 65536 = 41889.
    const Case cases[] = {
        { MotionLfo::sine, 0.0f, 0.0f },
        { MotionLfo::triangle, -1.0f, 1.0f },
        { MotionLfo::square, 1.0f, -1.0f },
        { MotionLfo::sawUp, -1.0f, 0.0f },
        { MotionLfo::sawDown, 1.0f, 0.0f },
        { MotionLfo::randomHold, firstRandom, 41889.0f / 32767.5f - 1.0f }, // step 8
        { 17, 0.0f, 0.0f }, // unknown shapes behave as Sine
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (MotionLfo::shapeValue (c.shape, 0.0), c.atZero, 1.0e-6f) << c.shape;
        EXPECT_NEAR (MotionLfo::shapeValue (c.shape, 0.5), c.atHalf, 1.0e-6f) << c.shape;
    }

    // Sine rises from 0 and peaks at a quarter cycle.
    EXPECT_GT (MotionLfo::shapeValue (MotionLfo::sine, 0.01), 0.0f);
    EXPECT_NEAR (MotionLfo::shapeValue (MotionLfo::sine, 0.25), 1.0f, 1.0e-6f);
}

TEST (MotionLfo, EveryShapeStaysWithinPlusMinusOne)
{
    for (int shape = 0; shape < 6; ++shape)
    {
        for (int i = 0; i < 10000; ++i)
        {
            const auto v = MotionLfo::shapeValue (shape, i / 10000.0);
            ASSERT_GE (v, -1.0f);
            ASSERT_LE (v, 1.0f);
        }
    }
}

TEST (MotionLfo, RandomHoldIsAFixedPatternOfSixteenHeldSteps)
{
    const int firstH[] = { 12345, 32422, 52499, 7040 };

    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ (MotionLfo::randomHoldValue (k), (float) firstH[k] / 32767.5f - 1.0f);

    for (int k = 0; k < 16; ++k)
    {
        // Each of the 16 steps takes h = (20077 k + 12345) mod 65536. For example k = 1 gives
        // 32422, matching firstH[1].
        const auto h = (20077 * k + 12345) % 65536;
        const auto expected = (float) h / 32767.5f - 1.0f;

        // Held across the whole sixteenth of a cycle.
        EXPECT_EQ (MotionLfo::shapeValue (MotionLfo::randomHold, k / 16.0), expected);
        EXPECT_EQ (MotionLfo::shapeValue (MotionLfo::randomHold, (k + 0.999) / 16.0), expected);
    }
}

TEST (MotionLfo, PhaseOffsetShiftsTheShapeAndWraps)
{
    MotionLfo lfo;
    EXPECT_NEAR (lfo.value (0, MotionLfo::sine, 90.0f), 1.0f, 1.0e-6f);
    EXPECT_EQ (lfo.value (0, MotionLfo::sawUp, 360.0f), lfo.value (0, MotionLfo::sawUp, 0.0f));

    // offsetPhase (0.75, 180°) gives 0.75 + 0.5 = 1.25, wrapped to 0.25. Saw Up (-1 at 0, 0 at
    // 0.5) gives -0.5 there.
    lfo.phases[1] = 0.75;
    EXPECT_NEAR (MotionLfo::offsetPhase (0.75, 180.0f), 0.25, 1.0e-12);
    EXPECT_NEAR (lfo.value (1, MotionLfo::sawUp, 180.0f), -0.5f, 1.0e-6f);
}

TEST (MotionLfo, WrappingByComparisonMatchesFloor)
{
    MotionLfo lfo, reference;

    for (int i = 0; i < 100000; ++i)
    {
        const auto increment = 12.0 / 48000.0 + i * 1.0e-9;
        lfo.advance (0, increment);
        const auto q = reference.phases[0] + increment;
        reference.phases[0] = q - std::floor (q);
        ASSERT_EQ (lfo.phases[0], reference.phases[0]);

        // Offsets step from 0 to 360 degrees in tenths, including 360, where the offset alone is a
        // full cycle.
        const auto offset = (float) (i % 3601) * 0.1f;
        const auto p = reference.phases[0] + (double) offset / 360.0;
        ASSERT_EQ (MotionLfo::offsetPhase (lfo.phases[0], offset), p - std::floor (p));
    }

    // Increments of a cycle or more per sample still wrap into [0, 1).
    lfo.advance (0, 3.25);
    EXPECT_GE (lfo.phases[0], 0.0);
    EXPECT_LT (lfo.phases[0], 1.0);
}

TEST (MotionLfo, FreeRateAdvancesByRateOverSampleRate)
{
    MotionLfo lfo;
    // Slot 2 gets the per-sample increment for 12 Hz at 48 kHz. Slot 0 staying at 0 shows that
    // slots advance independently.
    lfo.advance (2, 12.0 / 48000.0);
    EXPECT_DOUBLE_EQ (lfo.phases[2], 12.0 / 48000.0);
    EXPECT_EQ (lfo.phases[0], 0.0);
}
} // namespace ostra::test
