#include "dsp/LfoBank.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace ostra::test
{
TEST (LfoBank, SyncedAndFreeRates)
{
    struct Case
    {
        bool synced;
        float division, freeRate;
        double tempo, expectedHz;
    };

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
        EXPECT_NEAR (LfoBank::rate (c.synced, c.division, c.freeRate, c.tempo), c.expectedHz, 1.0e-12)
            << "synced " << c.synced << " division " << c.division << " tempo " << c.tempo;
}

TEST (LfoBank, ShapesAtPhaseZeroAndHalf)
{
    const auto firstRandom = 12345.0f / 32767.5f - 1.0f;

    struct Case
    {
        int shape;
        float atZero, atHalf;
    };

    const Case cases[] = {
        { LfoBank::sine, 0.0f, 0.0f },
        { LfoBank::triangle, -1.0f, 1.0f },
        { LfoBank::square, 1.0f, -1.0f },
        { LfoBank::sawUp, -1.0f, 0.0f },
        { LfoBank::sawDown, 1.0f, 0.0f },
        { LfoBank::randomHold, firstRandom, 41889.0f / 32767.5f - 1.0f }, // step 8
        { 17, 0.0f, 0.0f }, // unknown shapes behave as Sine
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (LfoBank::shapeValue (c.shape, 0.0), c.atZero, 1.0e-6f) << c.shape;
        EXPECT_NEAR (LfoBank::shapeValue (c.shape, 0.5), c.atHalf, 1.0e-6f) << c.shape;
    }

    // Sine rises from 0 and peaks at a quarter cycle.
    EXPECT_GT (LfoBank::shapeValue (LfoBank::sine, 0.01), 0.0f);
    EXPECT_NEAR (LfoBank::shapeValue (LfoBank::sine, 0.25), 1.0f, 1.0e-6f);
}

TEST (LfoBank, EveryShapeStaysWithinPlusMinusOne)
{
    for (int shape = 0; shape < 6; ++shape)
    {
        for (int i = 0; i < 10000; ++i)
        {
            const auto v = LfoBank::shapeValue (shape, i / 10000.0);
            ASSERT_GE (v, -1.0f);
            ASSERT_LE (v, 1.0f);
        }
    }
}

TEST (LfoBank, RandomHoldIsAFixedPatternOfSixteenHeldSteps)
{
    const int firstH[] = { 12345, 32422, 52499, 7040 };

    for (int k = 0; k < 16; ++k)
    {
        const auto h = (20077 * k + 12345) % 65536;
        const auto expected = (float) h / 32767.5f - 1.0f;

        if (k < 4)
        {
            EXPECT_EQ (h, firstH[k]);
        }

        // Held across the whole sixteenth of a cycle.
        EXPECT_EQ (LfoBank::shapeValue (LfoBank::randomHold, k / 16.0), expected);
        EXPECT_EQ (LfoBank::shapeValue (LfoBank::randomHold, (k + 0.999) / 16.0), expected);
    }
}

namespace
{
    /** A bank of four LFOs at 48 kHz with its rates, shapes and phase offsets in reach. */
    struct LfoBench
    {
        LfoBench()
        {
            lfo.prepare (setupAt (48000.0));

            for (size_t b = 0; b < 4; ++b)
                settings.phaseOffsets[b] = &offsets[b];
        }

        /** Runs n samples; returns the values of the last one. */
        std::array<float, 4> run (int n = 1)
        {
            std::vector<std::array<float, 4>> values ((size_t) n);
            lfo.process (settings, n, values.data());
            return values.back();
        }

        LfoBank lfo;
        LfoBank::Settings settings;
        std::array<std::atomic<float>, 4> offsets {};
    };
} // namespace

TEST (LfoBank, PhaseOffsetShiftsTheShapeAndWraps)
{
    LfoBench bench;
    bench.settings.shapes = { LfoBank::sine, LfoBank::sawUp, LfoBank::sawUp, LfoBank::sawUp };
    bench.offsets[0] = 90.0f;
    bench.offsets[2] = 360.0f;
    const auto atStart = bench.run();
    EXPECT_NEAR (atStart[0], 1.0f, 1.0e-6f); // a quarter cycle on: the top of the sine
    EXPECT_EQ (atStart[2], atStart[3]); // 360 degrees is 0 degrees

    // Band 2 to phase 0.75 in one sample, then still: an offset of 180 degrees reads phase 0.25.
    bench.settings.rates[1] = 0.75 * 48000.0;
    bench.run();
    bench.settings.rates[1] = 0.0;
    EXPECT_EQ (bench.lfo.phase (1), 0.75);
    bench.offsets[1] = 180.0f;
    EXPECT_NEAR (bench.run()[1], -0.5f, 1.0e-6f);
}

TEST (LfoBank, WrappingByComparisonMatchesFloor)
{
    LfoBench bench;
    bench.settings.shapes = { LfoBank::sawUp, LfoBank::sine, LfoBank::sine, LfoBank::sine };
    double reference = 0.0;

    for (int i = 0; i < 100000; ++i)
    {
        const auto offset = (float) (i % 3601) * 0.1f;
        bench.offsets[0] = offset;
        bench.settings.rates[0] = 12.0 + i * 4.8e-5;
        const auto p = reference + (double) offset / 360.0;
        const auto value = bench.run()[0];
        ASSERT_EQ (value, (float) (2.0 * (p - std::floor (p)) - 1.0)) << i;

        const auto q = reference + bench.settings.rates[0] / 48000.0;
        reference = q - std::floor (q);
        ASSERT_EQ (bench.lfo.phase (0), reference) << i;
    }

    // Increments of a cycle or more per sample, or backwards, still wrap into [0, 1).
    for (const auto rate : { 3.25 * 48000.0, -0.3 * 48000.0 })
    {
        bench.settings.rates[0] = rate;
        bench.run (3);
        EXPECT_GE (bench.lfo.phase (0), 0.0);
        EXPECT_LT (bench.lfo.phase (0), 1.0);
    }
}

TEST (LfoBank, FreeRateAdvancesByRateOverSampleRateAndPhasesNeverReset)
{
    LfoBench bench;
    bench.settings.rates = { 0.0, 0.0, 12.0, 0.5 };
    bench.run();
    EXPECT_DOUBLE_EQ (bench.lfo.phase (2), 12.0 / 48000.0);
    EXPECT_EQ (bench.lfo.phase (0), 0.0);

    // Neither prepare (a new sample rate) nor reset sends a phase back; the new rate applies.
    bench.run (999);
    const auto reached = bench.lfo.phase (3);
    bench.lfo.prepare (setupAt (96000.0));
    bench.lfo.reset();
    EXPECT_EQ (bench.lfo.phase (3), reached);
    bench.run();
    EXPECT_DOUBLE_EQ (bench.lfo.phase (3), reached + 0.5 / 96000.0);
}
} // namespace ostra::test
