/*
 * Tests the four-band stereo crossover and its low-pass stage directly. The bands must sum to the
 * input while crossovers ramp; crossovers must be spaced by a factor of at least 1.35 and limited
 * to 20 Hz to 0.45 times the sample rate; ramps must take 35 ms in equal steps; each low-pass must
 * match four one-pole stages; and re-preparing must leave no trace of the old rate. Outputs are
 * mostly compared bit for bit against a second splitter fed the same samples.
 */
#include "dsp/BandSplitter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <complex>
#include <random>

namespace ostra::test
{
namespace
{
    // Adds the four band outputs of one channel, which should give back that channel's input
    // sample.
    float sumOf (const std::array<float, 4>& bands) { return bands[0] + bands[1] + bands[2] + bands[3]; }

    /** Magnitude of four one-pole low-passes y += g (x - y) at frequency f: |g / (1 - a e^-jw)|^4. */
    double cascadeMagnitude (double cutoff, double frequency, double sampleRate)
    {
        // The pole of one stage at this cutoff: a = exp(-2 pi fc / fs).
        const auto a = std::exp (-juce::MathConstants<double>::twoPi * cutoff / sampleRate);
        const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
        // One stage's magnitude. At DC (w = 0) it is (1 - a) / (1 - a) = 1.
        const auto h = (1.0 - a) / std::abs (1.0 - a * std::polar (1.0, -w));
        return std::pow (h, 4.0);
    }
} // namespace

TEST (BandSplitter, BandsSumToTheInputForAnyCrossoversAndRates)
{
    // A fixed seed keeps the random crossovers and signals the same on every run.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> signal (-1.0f, 1.0f);
    std::uniform_real_distribution<float> frequency (20.0f, 20000.0f);

    for (const auto sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        BandSplitter splitter;
        // Three independent draws between 20 Hz and 20 kHz are often out of order and, at 22.05
        // kHz, above the 9922.5 Hz ceiling.
        splitter.prepare (setupAt (sampleRate), { frequency (rng), frequency (rng), frequency (rng) });
        BandSplitter::Bands bands;
        float worst = 0.0f;

        for (int i = 0; i < 20000; ++i)
        {
            // New, often crossed targets keep the crossovers ramping most of the time.
            if (i % 700 == 0)
                splitter.setTargets ({ frequency (rng), frequency (rng), frequency (rng) });

            const auto left = signal (rng);
            const auto right = signal (rng);
            splitter.process (left, right, bands);
            // The reconstruction error of each channel is tracked separately, and only the worst
            // sample is kept.
            worst = std::max ({ worst, std::abs (sumOf (bands.left) - left), std::abs (sumOf (bands.right) - right) });
        }

        EXPECT_LT (worst, 1.0e-6f) << sampleRate;
    }
}

TEST (BandSplitter, KeepsEachCrossoverAtLeast1point35AboveTheOneBelow)
{
    // 900 is below 800 * 1.35 = 1080, so it is raised to 1080; 1200 is then below 1080 * 1.35 =
    // 1458, so it is raised to 1458.
    const auto e = BandSplitter::effectiveCutoffs (800.0f, 900.0f, 1200.0f);
    EXPECT_FLOAT_EQ (e[0], 800.0f);
    EXPECT_FLOAT_EQ (e[1], 1080.0f);
    EXPECT_FLOAT_EQ (e[2], 1458.0f);

    // Here each ratio already exceeds 1.35 (900 / 170 and 5000 / 900), so the cutoffs come back
    // unchanged.
    const auto untouched = BandSplitter::effectiveCutoffs (170.0f, 900.0f, 5000.0f);
    EXPECT_EQ (untouched, (std::array<float, 3> { 170.0f, 900.0f, 5000.0f }));

    // The filters run at the pushed frequencies: the same output as asking for them directly.
    BandSplitter crossed, spaced;
    crossed.prepare (setupAt (48000.0), { 800.0f, 900.0f, 1200.0f });
    spaced.prepare (setupAt (48000.0), { 800.0f, e[1], e[2] });
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> signal (-1.0f, 1.0f);
    BandSplitter::Bands a, b;

    for (int i = 0; i < 4096; ++i)
    {
        const auto x = signal (rng);
        // Opposite inputs on the two channels make sure each channel's filters run separately.
        crossed.process (x, -x, a);
        spaced.process (x, -x, b);
        // Both band arrays must match exactly, sample by sample.
        ASSERT_EQ (a.left, b.left);
        ASSERT_EQ (a.right, b.right);
    }
}

TEST (BandSplitter, CrossoverRampsIn35msOfEqualStepsAndRestartsFromWhereItIs)
{
    BandSplitter splitter;
    splitter.prepare (setupAt (48000.0), { 170.0f, 900.0f, 5000.0f });
    EXPECT_EQ (splitter.cutoffSmoother (1).getCurrentValue(), 900.0f); // no ramp from 0 after prepare

    // A jump of 1100 Hz, from 900 to 2000, on the middle crossover.
    splitter.setTargets ({ 170.0f, 2000.0f, 5000.0f });
    BandSplitter::Bands bands;
    std::vector<float> values;

    for (int i = 0; i < 1700; ++i)
    {
        splitter.process (0.0f, 0.0f, bands);
        values.push_back (splitter.cutoffSmoother (1).getCurrentValue());
    }

    // 35 ms at 48 kHz is 1680 samples, so value 1679 (the 1680th step) is the first to land on the
    // target.
    EXPECT_LT (values[1678], 2000.0f);
    EXPECT_FLOAT_EQ (values[1679], 2000.0f);
    EXPECT_FLOAT_EQ (values[1699], 2000.0f);
    // After 840 of the 1680 steps the value is halfway, at 1450 Hz.
    EXPECT_NEAR (values[839], 900.0f + 1100.0f * 840.0f / 1680.0f, 0.05f);
    // Each step is 1100 / 1680, about 0.655 Hz, both at the start and near the end, so the ramp is
    // linear.
    EXPECT_NEAR (values[1] - values[0], 1100.0f / 1680.0f, 1.0e-3f);
    EXPECT_NEAR (values[1600] - values[1599], 1100.0f / 1680.0f, 1.0e-3f);

    // A new target mid-ramp: a fresh full-length ramp from the value reached.
    splitter.setTargets ({ 170.0f, 500.0f, 5000.0f });

    for (int i = 0; i < 500; ++i)
        splitter.process (0.0f, 0.0f, bands);

    splitter.setTargets ({ 170.0f, 3000.0f, 5000.0f });
    // After 500 samples heading for 500 Hz the value lies somewhere between 500 and 2000.
    const auto reached = splitter.cutoffSmoother (1).getCurrentValue();
    int steps = 0;

    while (splitter.cutoffSmoother (1).isSmoothing())
    {
        splitter.process (0.0f, 0.0f, bands);
        ++steps;
    }

    // The new ramp takes the full 1680 steps whatever the distance left, because it starts from
    // the value reached.
    EXPECT_EQ (steps, 1680);
    EXPECT_GT (reached, 500.0f);
    EXPECT_LT (reached, 2000.0f);
    EXPECT_EQ (splitter.cutoffSmoother (1).getCurrentValue(), 3000.0f);

    BandSplitter at44k;
    at44k.prepare (setupAt (44100.0), { 170.0f, 900.0f, 5000.0f });
    at44k.setTargets ({ 170.0f, 2000.0f, 5000.0f });
    steps = 0;

    while (at44k.cutoffSmoother (1).isSmoothing())
    {
        at44k.process (0.0f, 0.0f, bands);
        ++steps;
    }

    // 35 ms at 44.1 kHz is 1543.5 samples, which comes out as 1543 steps.
    EXPECT_EQ (steps, 1543);
}

TEST (BandSplitter, CutoffIsLimitedTo20HzAnd0point45TimesTheSampleRate)
{
    // 0.45 * 22050 = 9922.5, so 16 kHz is lowered to that ceiling.
    EXPECT_EQ (CrossoverLowpass::limitCutoff (16000.0f, 22050.0), 9922.5f);
    // At 44.1 kHz the ceiling is 19845 Hz, so 16 kHz is left as it is.
    EXPECT_EQ (CrossoverLowpass::limitCutoff (16000.0f, 44100.0), 16000.0f);
    EXPECT_EQ (CrossoverLowpass::limitCutoff (5.0f, 48000.0), 20.0f);
    // Negative requests are raised to the 20 Hz floor as well.
    EXPECT_EQ (CrossoverLowpass::limitCutoff (-100.0f, 48000.0), 20.0f);

    // At 22.05 kHz a 16 kHz crossover runs exactly like one at 9922.5 Hz.
    CrossoverLowpass high, ceiling;
    high.prepare (setupAt (22050.0));
    ceiling.prepare (setupAt (22050.0));

    for (int i = 0; i < 512; ++i)
    {
        const auto x = (float) std::sin (i * 0.3);
        // The clamped request must produce exactly the same samples as asking for the ceiling
        // directly.
        ASSERT_EQ (high.processSample (x, 16000.0f), ceiling.processSample (x, 9922.5f));
    }
}

TEST (BandSplitter, LowpassHasTheResponseOfFourOnePoleStages)
{
    struct Case
    {
        double cutoff, frequency, sampleRate;
    };

    for (const auto& c : { Case { 170.0, 1000.0, 48000.0 }, Case { 900.0, 900.0, 44100.0 }, Case { 5000.0, 2500.0, 96000.0 } })
    {
        CrossoverLowpass filter;
        filter.prepare (setupAt (c.sampleRate));
        double peak = 0.0;
        // Half a second lets the filter settle, and the peak is then taken over the next tenth of
        // a second.
        const auto settle = (int) c.sampleRate / 2;

        for (int i = 0; i < settle + (int) c.sampleRate / 10; ++i)
        {
            const auto x = (float) std::sin (juce::MathConstants<double>::twoPi * c.frequency * i / c.sampleRate);
            const auto y = filter.processSample (x, (float) c.cutoff);

            if (i >= settle)
                peak = std::max (peak, (double) std::abs (y));
        }

        // At 900 Hz with a 900 Hz cutoff and 44.1 kHz, one stage passes about 0.71 and four pass
        // about 0.25.
        EXPECT_NEAR (peak, cascadeMagnitude (c.cutoff, c.frequency, c.sampleRate), 2.0e-3) << c.cutoff << " Hz at " << c.frequency;
    }
}

TEST (BandSplitter, ConstantInputEndsUpInTheLowestBand)
{
    BandSplitter splitter;
    splitter.prepare (setupAt (48000.0), { 170.0f, 900.0f, 5000.0f });
    BandSplitter::Bands bands;

    // One second of constant input on both channels, with different values on each.
    for (int i = 0; i < 48000; ++i)
        splitter.process (0.5f, -0.25f, bands);

    // Single-precision one-poles settle within a few ulps of the input, not exactly on it.
    EXPECT_NEAR (bands.left[0], 0.5f, 1.0e-5f);
    EXPECT_NEAR (bands.right[0], -0.25f, 1.0e-5f);

    for (size_t b = 1; b < 4; ++b)
    {
        // The upper bands carry only the transient, so they end near zero.
        EXPECT_NEAR (bands.left[b], 0.0f, 1.0e-5f);
        EXPECT_NEAR (bands.right[b], 0.0f, 1.0e-5f);
    }
}
TEST (BandSplitter, PreparedAgainAtAnotherRateSplitsAsAFreshOne)
{
    // Hosts prepare again on every change of device or project rate, mostly with the crossovers
    // where they were: nothing computed for the old rate may survive.
    struct Case
    {
        double from, to;
        int blockFrom, blockTo;
    };

    // The crossovers both splitters are prepared with, before and after the change of rate.
    const BandSplitter::Cutoffs defaults { 170.0f, 900.0f, 5000.0f };
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> signal (-1.0f, 1.0f);

    for (const auto& c : { Case { 44100.0, 96000.0, 512, 512 }, Case { 44100.0, 96000.0, 512, 64 }, Case { 96000.0, 22050.0, 128, 2048 } })
    {
        BandSplitter used, fresh;
        used.prepare (setupAt (c.from, c.blockFrom), defaults);
        BandSplitter::Bands a, b;

        for (int i = 0; i < 6000; ++i)
        {
            // The targets move away and come back to the defaults, so that both splitters are
            // re-prepared with the same cutoffs.
            if (i == 1000)
                used.setTargets ({ 400.0f, 2000.0f, 9000.0f });
            if (i == 3000)
                used.setTargets (defaults);
            used.process (signal (rng), signal (rng), a);
        }

        // The block size changes too, from blockFrom to blockTo, alongside the rate.
        used.prepare (setupAt (c.to, c.blockTo), defaults);
        fresh.prepare (setupAt (c.to, c.blockTo), defaults);

        for (int i = 0; i < 6000; ++i)
        {
            // The same new targets for both splitters at the same sample, so the ramp after
            // re-preparation must match as well.
            if (i == 2000)
            {
                used.setTargets ({ 300.0f, 900.0f, 5000.0f });
                fresh.setTargets ({ 300.0f, 900.0f, 5000.0f });
            }

            const auto left = signal (rng), right = signal (rng);
            used.process (left, right, a);
            fresh.process (left, right, b);
            ASSERT_EQ (a.left, b.left) << c.from << " -> " << c.to << " Hz, sample " << i;
            ASSERT_EQ (a.right, b.right) << c.from << " -> " << c.to << " Hz, sample " << i;
        }
    }
}
} // namespace ostra::test
