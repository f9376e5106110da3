/*
 * Drives the whole processor through a test harness and checks the audio path end to end. Neutral
 * settings must pass audio unchanged; bypass, solo and mix decide which bands reach the output;
 * the mono lock and pan settings place the bands; mix and output gain ramp over 960 samples at 48
 * kHz; and the LFOs follow rate, tempo, phase offset, re-preparation and state loads. Expected
 * outputs are built from a separate BandSplitter run over the same input, scaled by the centre
 * balance gains and crossfaded with the dry signal. Many tests repeat over several block sizes or
 * sample rates, so results must not depend on where block boundaries fall.
 */
#include "dsp/BandSplitter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace ostra::test
{
namespace
{
    // One sample, a small block and a typical host block; a result that changes between them means
    // per-block state is leaking into the audio.
    constexpr int blockSizes[] = { 1, 64, 512 };

    // The balance gains at the centre, pos = 0: sqrt2 cos (pi/4) and sqrt2 sin (pi/4) in single precision.
    const float centreLeft = std::cos (0.7853982f) * 1.4142135f;
    // In exact arithmetic both gains are 1; the float products are used because the tolerances
    // below, 1e-6 and 2e-6, are tight enough for single-precision rounding to matter.
    const float centreRight = std::sin (0.7853982f) * 1.4142135f;

    /** The four bands of a buffer, split at fixed crossovers by a splitter of its own. */
    std::array<juce::AudioBuffer<float>, 4> splitIntoBands (const juce::AudioBuffer<float>& input, std::array<float, 3> crossovers, double sampleRate = 48000.0)
    {
        // Each call gets a new splitter, so the reference bands start from empty filter state just
        // as a freshly prepared processor does.
        BandSplitter splitter;
        splitter.prepare (setupAt (sampleRate), crossovers);
        std::array<juce::AudioBuffer<float>, 4> bands;

        for (auto& band : bands)
            band.setSize (2, input.getNumSamples());

        BandSplitter::Bands split;

        // The split runs one stereo sample at a time, and band b's left and right outputs go into
        // channel 0 and channel 1 of bands[b].
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            splitter.process (input.getSample (0, i), input.getSample (1, i), split);

            for (size_t b = 0; b < 4; ++b)
            {
                bands[b].setSample (0, i, split.left[b]);
                bands[b].setSample (1, i, split.right[b]);
            }
        }

        return bands;
    }
} // namespace

// Neutral means every band recombines at the centre with no motion, so any deviation from the
// input comes from the crossover split itself.
TEST (AudioPath, NeutralSettingsPassAudioUnchangedEvenWhileCrossoversRamp)
{
    for (const auto sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        for (const auto blockSize : blockSizes)
        {
            ProcessorHarness h (sampleRate, blockSize);
            h.makeNeutral();
            // These targets are deliberately awkward: xover2 lies below xover1, and 16 kHz is
            // above 0.45 times 22.05 kHz (9922.5 Hz). The splitter must reorder, space and clamp
            // them while ramping, and the bands must still sum back to the input.
            h.set ("xover1", 600.0f);
            h.set ("xover2", 300.0f);
            h.set ("xover3", 16000.0f);

            const auto input = makeNoise (8192);
            auto output = input;
            h.process (output);

            // Each channel is compared separately, and the message names the sample rate and block
            // size of a failing run.
            EXPECT_LT (maxAbsDifference (input, output, 0), 2.0e-6f) << sampleRate << " / " << blockSize;
            EXPECT_LT (maxAbsDifference (input, output, 1), 2.0e-6f) << sampleRate << " / " << blockSize;
        }
    }
}

TEST (AudioPath, BypassSoloAndMixDecideWhatReachesTheOutput)
{
    struct Case
    {
        const char* what;
        std::array<bool, 4> bypass, solo;
        float mix;
        // Which of the four bands should appear in the wet signal; the expected output is rebuilt
        // from exactly these.
        std::array<bool, 4> expectedWet;
    };

    // Short names so the case table reads as a grid of switches.
    constexpr bool o = false, X = true;
    // A bypassed band leaves the wet signal rather than passing dry. With all four bypassed the
    // wet signal is silent, so the expected output is silence at mix 100 and half the dry input at
    // mix 50. Any solo silences every unsoloed band whatever its bypass state, and bypass still
    // silences a soloed band.
    const Case cases[] = {
        { "nothing switched", { o, o, o, o }, { o, o, o, o }, 100, { X, X, X, X } },
        { "all bypassed", { X, X, X, X }, { o, o, o, o }, 100, { o, o, o, o } },
        { "all bypassed, half mix", { X, X, X, X }, { o, o, o, o }, 50, { o, o, o, o } },
        { "band 2 bypassed", { o, X, o, o }, { o, o, o, o }, 100, { X, o, X, X } },
        { "band 3 soloed", { o, o, o, o }, { o, o, X, o }, 100, { o, o, X, o } },
        { "band 3 soloed and bypassed", { o, o, X, o }, { o, o, X, o }, 100, { o, o, o, o } },
        { "bands 2 and 4 soloed", { o, o, o, o }, { o, X, o, X }, 100, { o, X, o, X } },
        { "solo beats another band's bypass", { X, o, o, o }, { o, X, o, o }, 100, { o, X, o, o } },
        { "mix 0", { o, o, o, o }, { o, o, X, o }, 0, { o, o, o, o } },
    };

    const auto input = makeNoise (4096);
    // The reference split uses 170, 900 and 5000 Hz, so the check only holds if the neutral
    // processor splits at these same crossovers.
    const auto bands = splitIntoBands (input, { 170.0f, 900.0f, 5000.0f });

    for (const auto& c : cases)
    {
        for (const auto blockSize : blockSizes)
        {
            ProcessorHarness h (48000.0, 512);
            h.makeNeutral();
            h.set ("mix", c.mix);
            // Preparing again after setting the mix makes it start at its value instead of gliding
            // there, so the expected crossfade holds from the first sample.
            h.processor.prepareToPlay (48000.0, blockSize);

            for (int n = 1; n <= 4; ++n)
            {
                // These switches are set after prepare and are checked from sample 0, so they must
                // take effect without a ramp.
                h.set (bandParameterID (n, "Bypass"), c.bypass[(size_t) n - 1] ? 1.0f : 0.0f);
                h.set (bandParameterID (n, "Solo"), c.solo[(size_t) n - 1] ? 1.0f : 0.0f);
            }

            auto output = input;
            h.process (output, blockSize);

            // Mix is a percentage; 50 becomes a wet weight of 0.5.
            const auto mix = c.mix * 0.01f;
            float worst = 0.0f;

            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                float wetLeft = 0.0f, wetRight = 0.0f;

                for (size_t b = 0; b < 4; ++b)
                {
                    if (c.expectedWet[b])
                    {
                        wetLeft += centreLeft * bands[b].getSample (0, i);
                        wetRight += centreRight * bands[b].getSample (1, i);
                    }
                }

                const auto dryLeft = input.getSample (0, i);
                const auto dryRight = input.getSample (1, i);
                // The expected output is a linear crossfade dry + (wet - dry) * mix. For example,
                // with mix 0.5 and a silent wet signal it is half the dry sample.
                worst = std::max ({ worst,
                                    std::abs (output.getSample (0, i) - ((wetLeft - dryLeft) * mix + dryLeft)),
                                    std::abs (output.getSample (1, i) - ((wetRight - dryRight) * mix + dryRight)) });
            }

            EXPECT_LT (worst, 2.0e-6f) << c.what << ", block " << blockSize;
        }
    }
}

// Band 1 gets extreme pan, depth, width and shape settings and is soloed so that only it reaches
// the output; with lowMono on, none of these settings may show.
TEST (AudioPath, MonoLockMakesBandOneMonoAndCentredWhateverItsSettings)
{
    ProcessorHarness h;
    h.makeNeutral();
    h.set ("lowMono", 1.0f);
    h.set ("b1Pan", 80.0f);
    h.set ("b1Depth", 100.0f);
    h.set ("b1Width", 200.0f);
    h.set ("b1Shape", 3.0f);
    h.set ("b1Solo", 1.0f);

    const auto input = makeNoise (4096);
    const auto bands = splitIntoBands (input, { 170.0f, 900.0f, 5000.0f });
    auto output = input;

    // After every 256-sample block, band 1's published position must be exactly the centre.
    h.process (output, 256, {}, [&] (int, int)
               { EXPECT_EQ (h.processor.liveFeed.bandPosition (0), 0.0f); });

    for (int i = 0; i < 4096; ++i)
    {
        // The expected mono signal is the mean of band 1's two channels, placed at the centre on
        // both outputs.
        const auto mid = (bands[0].getSample (1, i) + bands[0].getSample (0, i)) * 0.5f;
        ASSERT_NEAR (output.getSample (0, i), centreLeft * mid, 1.0e-6f) << i;
        ASSERT_NEAR (output.getSample (1, i), centreRight * mid, 1.0e-6f) << i;
    }
}

TEST (AudioPath, HardLeftAndHardRightPlaceTheBandOnOneSide)
{
    for (const auto pan : { -100.0f, 100.0f })
    {
        ProcessorHarness h;
        h.makeNeutral();
        // Pan -100 and +100 are the two extremes, and band 2 is soloed so only it reaches the
        // output.
        h.set ("b2Pan", pan);
        h.set ("b2Solo", 1.0f);

        const auto input = makeNoise (2048);
        const auto bands = splitIntoBands (input, { 170.0f, 900.0f, 5000.0f });
        auto output = input;
        h.process (output);

        // Channel 0 is left and channel 1 is right, so a negative pan makes the left channel the
        // loud one.
        const auto loud = pan < 0 ? 0 : 1;
        const auto quiet = 1 - loud;
        float worstLoud = 0.0f, worstQuiet = 0.0f;

        for (int i = 0; i < 2048; ++i)
        {
            // On the loud side the band comes through at sqrt2 times its own channel, which is the
            // balance gain at a hard end; the quiet side must stay within 1e-7 of zero.
            worstLoud = std::max (worstLoud, std::abs (output.getSample (loud, i) - 1.4142135f * bands[1].getSample (loud, i)));
            worstQuiet = std::max (worstQuiet, std::abs (output.getSample (quiet, i)));
        }

        EXPECT_LT (worstLoud, 1.0e-6f) << pan;
        EXPECT_LT (worstQuiet, 1.0e-7f) << pan;
        // The published position is the pan percentage scaled to the range -1 to +1.
        EXPECT_EQ (h.processor.liveFeed.bandPosition (1), pan * 0.01f);
    }
}

TEST (AudioPath, MixRampsToItsNewValueIn20msOfEqualSteps)
{
    for (const auto blockSize : blockSizes)
    {
        ProcessorHarness h (48000.0, blockSize);

        // With every band bypassed the wet signal is silent, so the output is the dry signal
        // weighted by 1 - mix.
        for (int n = 1; n <= 4; ++n)
            h.set (bandParameterID (n, "Bypass"), 1.0f);

        // Setting mix to 0 without preparing again starts a glide from the previous value, so the
        // dry weight climbs from 0 to 1 across the buffer of ones.
        h.set ("mix", 0.0f);

        // Wet is silent, so the output is dry (1 - mix): the ramp itself.
        juce::AudioBuffer<float> buffer (2, 1200);
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 1200);

        h.process (buffer, blockSize);

        // At 48 kHz, 20 ms is 960 samples. The first step already lands on sample 0, so sample i
        // holds (i + 1) / 960; sample 479, for example, holds 0.5.
        for (int i = 0; i < 959; ++i)
            ASSERT_NEAR (buffer.getSample (0, i), (float) (i + 1) / 960.0f, 1.0e-5f) << "block " << blockSize << " sample " << i;

        // The last step lands exactly on 1, and the value then stays there to the end of the
        // buffer, on both channels.
        EXPECT_EQ (buffer.getSample (0, 959), 1.0f);
        EXPECT_EQ (buffer.getSample (1, 1199), 1.0f);
    }
}

TEST (AudioPath, OutputGainIsTheDecibelValueAppliedToWetAndDry)
{
    struct Case
    {
        float decibels;
        double gain;
    };

    // The gain is 10^(dB / 20): -24 dB gives 10^-1.2, about 0.063, and +12 dB gives 10^0.6, about
    // 3.98.
    for (const auto c : { Case { -24.0f, std::pow (10.0, -1.2) }, Case { 12.0f, std::pow (10.0, 0.6) }, Case { 0.0f, 1.0 } })
    {
        ProcessorHarness h;
        h.set ("output", c.decibels);
        // Mix 0 leaves only the dry signal, so these cases check the gain as applied to dry.
        h.set ("mix", 0.0f);
        h.processor.prepareToPlay (48000.0, 512); // starts at the value, no ramp

        const auto input = makeNoise (1024);
        auto output = input;
        h.process (output);

        for (int i = 0; i < 1024; ++i)
            ASSERT_NEAR (output.getSample (1, i), input.getSample (1, i) * c.gain, 1.0e-6) << c.decibels;
    }

    // A change glides there in 960 samples.
    ProcessorHarness h;
    h.set ("mix", 0.0f);
    // No prepareToPlay follows here, so the gain glides from 1 to 10^-1.2 over 960 samples instead
    // of jumping.
    h.set ("output", -24.0f);
    juce::AudioBuffer<float> ones (2, 1000);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, 1000);

    h.process (ones);
    // Sample 479 is halfway through the glide (480 / 960), so the expected value is the midpoint
    // of 1 and 0.063, about 0.532.
    EXPECT_NEAR (ones.getSample (0, 479), 1.0f + ((float) std::pow (10.0, -1.2) - 1.0f) * 0.5f, 1.0e-4f);
    EXPECT_NEAR (ones.getSample (0, 959), std::pow (10.0, -1.2), 1.0e-6);
}

TEST (AudioPath, DefaultsKeepBandOneStillAndSwingTheOthersBetweenMinusAndPlusHalf)
{
    ProcessorHarness h (48000.0, 64);
    // Each minimum starts at +1 and each maximum at -1, so the first reading replaces them.
    std::array<float, 4> lowest { 1, 1, 1, 1 }, highest { -1, -1, -1, -1 };

    // 4 s: a full cycle of every band at the default 120 BPM divisions.
    juce::AudioBuffer<float> silence (2, 3000 * 64);
    silence.clear();
    // Positions are read after every 64-sample block, so the observed extremes can miss the true
    // peaks by up to a block's worth of motion; the 1e-3 tolerance below covers this.
    h.process (silence, 64, {}, [&] (int, int)
               {
                   for (size_t b = 0; b < 4; ++b)
                   {
                       const auto pos = h.processor.liveFeed.bandPosition (b);
                       lowest[b] = std::min (lowest[b], pos);
                       highest[b] = std::max (highest[b], pos);
                   } });

    // Band 1 must read exactly 0 throughout, while each other band must swing to within 1e-3 of
    // -0.5 and +0.5.
    EXPECT_EQ (lowest[0], 0.0f);
    EXPECT_EQ (highest[0], 0.0f);

    for (size_t b = 1; b < 4; ++b)
    {
        EXPECT_NEAR (lowest[b], -0.5f, 1.0e-3f) << b;
        EXPECT_NEAR (highest[b], 0.5f, 1.0e-3f) << b;
    }
}

TEST (AudioPath, PositionSitsAtTheHardRightForAThirdOfASineCycleAtPan50Depth100)
{
    ProcessorHarness h (48000.0, 1);
    h.set ("sync", 0.0f);
    // With sync off the rate is in Hz, so 10 Hz at 48 kHz gives one cycle every 4800 samples.
    h.set ("b3Rate", 10.0f);
    h.set ("b3Pan", 50.0f);
    h.set ("b3Depth", 100.0f);

    juce::AudioBuffer<float> buffer (2, 4800); // one 10 Hz cycle
    buffer.clear();
    int atRight = 0;
    // One-sample blocks let the callback see the position of every sample.
    h.process (buffer, 1, {}, [&] (int, int)
               { atRight += h.processor.liveFeed.bandPosition (2) == 1.0f ? 1 : 0; });

    // The position is 0.5 + sin, held at +1. The sine exceeds 0.5 between 30 and 150 degrees,
    // which is a third of the cycle, about 1600 of the 4800 samples; the margin of 2 allows for
    // where the samples fall.
    EXPECT_NEAR (atRight, 1600, 2);
}

TEST (AudioPath, LfoRatesFollowTheHostTempoOr120Bpm)
{
    struct Case
    {
        // Three states: no play head at all, a play head that reports no tempo, or a play head
        // that reports one.
        std::optional<std::optional<double>> playHeadTempo; // no play head / play head without tempo / tempo
        int division;
        double expectedHz;
    };

    // Without a tempo the rate follows 120 BPM. Division 6 gives 2 Hz at 120 BPM and 1.5 Hz at 90
    // BPM, so the rate scales with tempo. A tempo of 0 stops the LFO.
    const Case cases[] = {
        { std::nullopt, 6, 2.0 },
        { std::optional<double> {}, 6, 2.0 },
        { 90.0, 6, 1.5 },
        { 120.0, 0, 0.25 },
        { 120.0, 1, 1.0 / 3.0 },
        { 0.0, 4, 0.0 },
    };

    for (const auto& c : cases)
    {
        for (const auto blockSize : blockSizes)
        {
            ProcessorHarness h (48000.0, blockSize);
            // The play head lives in this loop's scope, so it must be detached from the processor
            // before it is destroyed.
            std::unique_ptr<FixedTempoPlayHead> playHead;

            if (c.playHeadTempo.has_value())
            {
                playHead = std::make_unique<FixedTempoPlayHead> (*c.playHeadTempo);
                h.processor.setPlayHead (playHead.get());
            }

            // Saw Up at full depth: the position is 2p - 1, so it reads the phase directly.
            h.set ("b2Shape", 3.0f);
            h.set ("b2Depth", 100.0f);
            h.set ("b2Division", (float) c.division);

            // 12000 samples is 0.25 s at 48 kHz.
            const int numSamples = 12000;
            juce::AudioBuffer<float> buffer (2, numSamples);
            buffer.clear();
            h.process (buffer, blockSize);

            // The last published position belongs to the last sample, before its advance.
            const auto phase = std::fmod ((numSamples - 1) * c.expectedHz / 48000.0, 1.0);
            EXPECT_NEAR (h.processor.liveFeed.bandPosition (1), 2.0 * phase - 1.0, 1.0e-5)
                << "division " << c.division << ", block " << blockSize;

            // The play head is destroyed before the harness, so the processor must not keep a
            // pointer to it.
            h.processor.setPlayHead (nullptr);
        }
    }
}

TEST (AudioPath, LfoPhasesCarryOnThroughPrepareAndStateLoads)
{
    // Both harnesses process the same silence. Only "again" is then saved, prepared at two other
    // rates and reloaded; the phases must match "once" exactly.
    ProcessorHarness once, again;
    juce::AudioBuffer<float> a (2, 5000), b (2, 5000);
    a.clear();
    b.clear();
    once.process (a);
    again.process (b);

    juce::MemoryBlock state;
    again.processor.getStateInformation (state);
    // Preparing first at 44.1 kHz and then back at 48 kHz would show any phase reset or
    // rate-dependent phase rescaling.
    again.processor.prepareToPlay (44100.0, 512);
    again.processor.prepareToPlay (48000.0, 512);
    again.processor.setStateInformation (state.getData(), (int) state.getSize());

    once.process (a);
    again.process (b);

    for (size_t band = 0; band < 4; ++band)
        EXPECT_EQ (once.processor.liveFeed.bandPosition (band), again.processor.liveFeed.bandPosition (band));
}

TEST (AudioPath, PhaseOffsetMovesThePositionAtOnce)
{
    ProcessorHarness h (48000.0, 1);
    h.set ("b4Shape", 2.0f); // Square: +1 for the first half of the cycle
    h.set ("b4Depth", 100.0f);
    juce::AudioBuffer<float> buffer (2, 1);
    juce::MidiBuffer midi;
    // processBlock is called directly, one sample at a time, so the position is read just after
    // each single sample.
    h.processor.processBlock (buffer, midi);
    EXPECT_EQ (h.processor.liveFeed.bandPosition (3), 1.0f);

    // A 180-degree offset is half a cycle, which moves the square wave to its other half on the
    // very next sample with no glide.
    h.set ("b4Phase", 180.0f);
    h.processor.processBlock (buffer, midi);
    EXPECT_EQ (h.processor.liveFeed.bandPosition (3), -1.0f);
}
TEST (AudioPath, PreparedAgainAtAnotherRateRunsAsAFreshProcessor)
{
    // A play head at 0 BPM holds the synced LFOs at their start while the first rate runs, so
    // that afterwards the used processor and a fresh one can be compared sample for sample.
    struct Case
    {
        double from, to;
        int blockFrom, blockTo;
    };

    for (const auto& c : { Case { 44100.0, 96000.0, 512, 512 }, Case { 44100.0, 96000.0, 512, 96 }, Case { 96000.0, 48000.0, 64, 1024 } })
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to) + " Hz, blocks " + juce::String (c.blockFrom) + " -> " + juce::String (c.blockTo));
        // The 0 BPM play head freezes the synced LFOs during the first run; the 120 BPM play head
        // drives both processors afterwards.
        FixedTempoPlayHead stopped (0.0), playing (120.0);
        ProcessorHarness used (c.from, c.blockFrom), fresh (c.to, c.blockTo);
        used.processor.setPlayHead (&stopped);

        auto first = makeNoise (20000, 0.5f, 3);
        // Up to sample 8000 the crossover, mix and output gain move away from their defaults, and
        // afterwards they go back. Any state left over from a ramp, or computed for the old rate,
        // would then show in the comparison.
        used.process (first, c.blockFrom, [&] (int start, int)
                      {
                          // Everything that ramps moves, and comes back to where it started.
                          used.set ("xover1", start < 8000 ? 400.0f : 170.0f);
                          used.set ("mix", start < 8000 ? 30.0f : 100.0f);
                          used.set ("output", start < 8000 ? -12.0f : 0.0f); });

        used.processor.setPlayHead (&playing);
        fresh.processor.setPlayHead (&playing);
        // Only the used processor is prepared again; the fresh one was created at the new rate and
        // block size.
        used.processor.prepareToPlay (c.to, c.blockTo);

        const auto input = makeNoise (40000, 0.5f, 4);
        auto a = input, b = input;
        // Both processors get identical automation at identical block starts, so any difference in
        // the output comes from the first run.
        const auto automate = [] (ProcessorHarness& h, int start)
        {
            h.set ("xover2", start < 10000 ? 900.0f : 2500.0f);
            h.set ("mix", start < 20000 ? 100.0f : 60.0f);
        };
        used.process (a, c.blockTo, [&] (int start, int)
                      { automate (used, start); });
        fresh.process (b, c.blockTo, [&] (int start, int)
                       { automate (fresh, start); });

        // The outputs must be bit-identical, not merely close.
        EXPECT_EQ (maxAbsDifference (a, b, 0), 0.0f);
        EXPECT_EQ (maxAbsDifference (a, b, 1), 0.0f);

        for (size_t band = 0; band < 4; ++band)
        {
            EXPECT_EQ (used.processor.liveFeed.bandLevel (band), fresh.processor.liveFeed.bandLevel (band)) << band;
            EXPECT_EQ (used.processor.liveFeed.bandPosition (band), fresh.processor.liveFeed.bandPosition (band)) << band;
        }

        // The live feed must report the new sample rate after the second prepare.
        EXPECT_EQ (used.processor.liveFeed.sampleRate(), c.to);
        used.processor.setPlayHead (nullptr);
        fresh.processor.setPlayHead (nullptr);
    }
}

// A host's bypass skips the audio path: its filters stand still holding the music from before.
// Taken back in silence, the plug-in must not play that tail out of nothing.
TEST (AudioPath, ComingBackFromAHostsBypassPlaysNothingOfTheAudioBeforeIt)
{
    ProcessorHarness h;
    auto music = makeNoise (24000);
    // Noise runs first so that the filters hold a tail of audio.
    h.process (music, 512);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> silence (2, 512);

    for (int block = 0; block < 10; ++block)
    {
        silence.clear();
        // Silence goes into the host bypass and must come out unchanged.
        h.processor.processBlockBypassed (silence, midi);
        EXPECT_EQ (silence.getMagnitude (0, silence.getNumSamples()), 0.0f) << "the bypass passes the input";
    }

    juce::AudioBuffer<float> after (2, 4800);
    after.clear();
    // The output is required to be exactly zero, which holds only if nothing of the earlier music
    // is still in the filter memory when processing resumes.
    h.process (after, 512);
    EXPECT_EQ (after.getMagnitude (0, after.getNumSamples()), 0.0f);
}

TEST (AudioPath, APositionStopsAtTheSpeakersOnBothSides)
{
    // Band 1 alone (soloed, no mono lock) carries a steady L = R input once its filter has
    // settled; at pan -50 % and depth 100 % the Sine would reach -1.5. Held at -1, the band rests
    // hard left for the third of each cycle below -0.5, and the right channel never turns over.
    for (const auto pan : { -50.0f, 50.0f })
    {
        SCOPED_TRACE (pan);
        ProcessorHarness h (48000.0, 64);
        h.makeNeutral();
        h.set ("sync", 0.0f);
        h.set ("b1Rate", 10.0f);
        h.set ("b1Pan", pan);
        h.set ("b1Depth", 100.0f);
        h.set ("b1Solo", 1.0f);
        // Preparing after the settings makes them start at their values, with no glide from the
        // defaults at the beginning of the buffer.
        h.processor.prepareToPlay (48000.0, 64);

        // Four cycles of 4800 samples at 10 Hz.
        juce::AudioBuffer<float> buffer (2, 4800 * 4);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, buffer.getNumSamples());

        float furthest = 0.0f;
        // The largest distance from the centre must be exactly 1: the position is clamped rather
        // than allowed to run on to 1.5.
        h.process (buffer, 64, {}, [&] (int, int)
                   { furthest = std::max (furthest, std::abs (h.processor.liveFeed.bandPosition (0))); });
        EXPECT_EQ (furthest, 1.0f);

        const auto far = pan < 0 ? 1 : 0; // the channel the band leaves
        const auto near = 1 - far;
        int silent = 0;
        float lowest = 1.0f, loudest = 0.0f;

        // The last three cycles, the filter settled.
        for (int i = 4800; i < buffer.getNumSamples(); ++i)
        {
            const auto away = buffer.getSample (far, i);
            lowest = std::min (lowest, away);
            // Near-silent samples on the far channel are counted. A third of the 14400 settled
            // samples is 4800, and the margin is 3 %, which is 144 samples.
            silent += std::abs (away) < 1.0e-6f ? 1 : 0;
            loudest = std::max (loudest, buffer.getSample (near, i));
        }

        // A negative sample on the far channel would mean the position went past the speaker and
        // turned that channel's polarity over.
        EXPECT_GT (lowest, -1.0e-6f) << "the other channel is inverted";
        EXPECT_NEAR (silent, 4800, 4800 * 3 / 100);
        // At the hard side the near channel carries the 0.5 input at the sqrt2 edge gain, about
        // 0.707.
        EXPECT_NEAR (loudest, 0.5f * 1.4142135f, 1.0e-4f);
    }
}
} // namespace ostra::test
