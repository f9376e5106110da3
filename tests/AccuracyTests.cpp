/*
 * Checks that the optimised processor stays within 1e-6 of a reference path built from the literal
 * formulas, in output samples, band positions and band levels. It runs for each SIMD target
 * returned, three sample rates, every scenario and two block sizes. A scenario sets parameters,
 * may fix a tempo through the play head and may move crossovers mid-run; the reference reads the
 * same parameter tree and processes a copy of the same noise.
 */
#include "support/ProcessorHarness.h"
#include "support/ReferencePath.h"

#include <gtest/gtest.h>

namespace ostra::test
{
namespace
{
    // One parameter set-up: a label for the trace, a function that sets parameters from a shared
    // generator, whether crossovers glide, and a tempo handed to the play head, with the reference
    // falling back to 120 BPM when it is empty.
    struct Scenario
    {
        const char* what;
        std::function<void (ProcessorHarness&, std::mt19937&)> setUp;
        bool glide = false; // new crossover targets every few blocks
        std::optional<double> tempo;
    };

    // Randomises each band's pan, depth, width, phase and rate, turns low mono off, and spreads
    // the divisions: n * 3 % 12 gives 3, 6, 9 and 0 for bands 1 to 4.
    void everyBandMoving (ProcessorHarness& h, std::mt19937& rng)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        h.set ("lowMono", 0.0f);

        for (int n = 1; n <= 4; ++n)
        {
            h.set (bandParameterID (n, "Pan"), -100.0f + 200.0f * unit (rng));
            h.set (bandParameterID (n, "Depth"), 100.0f * unit (rng));
            h.set (bandParameterID (n, "Width"), 200.0f * unit (rng));
            h.set (bandParameterID (n, "Phase"), 360.0f * unit (rng));
            h.set (bandParameterID (n, "Rate"), 12.0f * unit (rng));
            h.set (bandParameterID (n, "Division"), (float) (n * 3 % 12));
        }
    }

    // Band n gets shape s[n - 1], so { 0, 1, 2, 3 } sets bands 1 to 4 in order.
    void shapes (ProcessorHarness& h, std::array<int, 4> s)
    {
        for (int n = 1; n <= 4; ++n)
            h.set (bandParameterID (n, "Shape"), (float) s[(size_t) n - 1]);
    }

    std::vector<Scenario> scenarios()
    {
        return {
            { "defaults", [] (auto&, auto&) {}, false, std::nullopt },
            { "sine, triangle, square, saw up; free rates", [] (auto& h, auto& rng)
              { everyBandMoving (h, rng); shapes (h, { 0, 1, 2, 3 }); h.set ("sync", 0.0f); },
              false,
              std::nullopt },
            { "saw down, random hold, sine, triangle; synced at 97 BPM", [] (auto& h, auto& rng)
              { everyBandMoving (h, rng); shapes (h, { 4, 5, 0, 1 }); },
              false,
              97.0 },
            { "fast synced rates at 180 BPM", [] (auto& h, auto& rng)
              { everyBandMoving (h, rng); shapes (h, { 5, 4, 3, 2 }); for (int n = 1; n <= 4; ++n) h.set (bandParameterID (n, "Division"), 11.0f); },
              false,
              180.0 },
            { "crossovers gliding", [] (auto& h, auto& rng)
              { everyBandMoving (h, rng); h.set ("sync", 0.0f); },
              true,
              std::nullopt },
            { "bypass, solo and mono lock", [] (auto& h, auto& rng)
              { everyBandMoving (h, rng); h.set ("lowMono", 1.0f); h.set ("b2Bypass", 1.0f); h.set ("b3Solo", 1.0f); h.set ("b4Solo", 1.0f); },
              true,
              std::nullopt },
            { "hard positions, full width and depth", [] (auto& h, auto&)
              { h.set ("lowMono", 0.0f); for (int n = 1; n <= 4; ++n) { h.set (bandParameterID (n, "Pan"), n % 2 ? -100.0f : 100.0f); h.set (bandParameterID (n, "Depth"), 100.0f); h.set (bandParameterID (n, "Width"), 200.0f); h.set (bandParameterID (n, "Shape"), 2.0f); } },
              false,
              std::nullopt },
            { "mix and output ramps", [] (auto& h, auto& rng)
              { everyBandMoving (h, rng); h.set ("mix", 37.0f); h.set ("output", 9.5f); },
              true,
              std::nullopt },
        };
    }
} // namespace

TEST (Accuracy, OptimisedPathStaysWithinMinus120DbOfTheLiteralFormulas)
{
    for (const auto target : targetsToTest ("Compared with the literal formulas"))
    {
        ForcedSimdTarget forced (target);

        for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        {
            for (const auto& scenario : scenarios())
            {
                for (const auto blockSize : { 512, 37 })
                {
                    SCOPED_TRACE (juce::String (simd::targetName (target)) + ": " + scenario.what + " at " + juce::String (sampleRate) + " Hz, block " + juce::String (blockSize));
                    // The generator is reseeded for every run, so each combination sees the same
                    // random parameters and glide targets.
                    std::mt19937 rng (17);
                    ProcessorHarness h (sampleRate, blockSize);
                    scenario.setUp (h, rng);
                    h.processor.prepareToPlay (sampleRate, blockSize);

                    FixedTempoPlayHead playHead (scenario.tempo);
                    h.processor.setPlayHead (&playHead);

                    ReferencePath reference (h.processor.apvts);
                    reference.prepare (sampleRate);

                    // The reference processes a copy of the same buffer, so both paths see
                    // identical input.
                    auto processed = makeNoise ((int) sampleRate / 2, 0.9f, 5);
                    auto expected = processed;
                    std::uniform_real_distribution<float> frequency (50.0f, 16000.0f);
                    float worst = 0.0f, worstPosition = 0.0f;
                    double worstLevel = 0.0;
                    int block = 0;

                    h.process (
                        processed,
                        blockSize,
                        [&] (int, int)
                        {
                            // Every seventh block, starting with the first, moves all three
                            // crossovers to new random frequencies between 50 Hz and 16 kHz.
                            if (scenario.glide && block++ % 7 == 0)
                                for (int k = 1; k <= 3; ++k)
                                    h.set (crossoverParameterID (k), frequency (rng));
                        },
                        [&] (int start, int n)
                        {
                            h.processor.liveFeed.discardFrames();
                            // The reference's positions and energies are compared with the
                            // processor's live band readings block by block.
                            reference.process (expected.getWritePointer (0, start), expected.getWritePointer (1, start), n, scenario.tempo.value_or (120.0));

                            for (size_t b = 0; b < 4; ++b)
                            {
                                worstPosition = std::max (worstPosition, std::abs (h.processor.liveFeed.bandPosition (b) - reference.positions[b]));
                                // Energy over n samples becomes an RMS level, sqrt (energy / n),
                                // with n at least 1 so an empty block cannot divide by zero; for
                                // example, energy 0.5 over 50 samples gives 0.1.
                                const auto level = std::sqrt (reference.energy[b] / std::max (n, 1));
                                worstLevel = std::max (worstLevel, std::abs ((double) h.processor.liveFeed.bandLevel (b) - level));
                            }
                        });

                    for (int c = 0; c < 2; ++c)
                        worst = std::max (worst, maxAbsDifference (processed, expected, c));

                    // A difference of 1e-6 in amplitude is -120 dB relative to full scale, the
                    // bound the test name states.
                    EXPECT_LE (worst, 1.0e-6f);
                    EXPECT_LE (worstPosition, 1.0e-6f);
                    EXPECT_LE (worstLevel, 1.0e-6);
                    // The play head is detached before it goes out of scope at the end of this
                    // iteration.
                    h.processor.setPlayHead (nullptr);
                }
            }
        }
    }
}
} // namespace ostra::test
