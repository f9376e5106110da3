/*
 * Checks that every factory preset has a unique name, file slug and state, a one-line description,
 * and a matching row in the manual, and that each does what its description claims. The last test
 * replays each preset through the command-line processing path to measure it. `Measured` holds the
 * bands' published positions over 8 bars at 120 and at 90 BPM, and can render test audio through
 * the preset. Each claim is a `Check` built by a factory function, and a map from preset name to
 * checks ties every description to its measurements.
 */
#include "PlotData.h"
#include "PresetFiles.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

using ostra::presets::factoryPresets;

// Each preset is checked in one loop. `SCOPED_TRACE` tags every failure with the preset's name.
TEST (FactoryPresets, AreDistinctStatesWithUniqueNamesAndOneLineDescriptions)
{
    std::set<juce::String> names, slugs, states;

    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        // `insert(...).second` is false when the set already holds the value, so a duplicate fails
        // at the second preset that carries it.
        EXPECT_TRUE (names.insert (preset.name).second) << "two presets share the name";
        // The slug must also be unique, because two presets that share a slug would write the same
        // LV2 file.
        EXPECT_TRUE (slugs.insert (ostra::presets::slugOf (preset)).second) << "two presets share the LV2 file name";
        const juce::String description (preset.description);
        // `containsAnyOf ("\r\n")` rejects a carriage return or a line feed on its own. The
        // description must also be non-empty and end with a full stop.
        EXPECT_TRUE (description.isNotEmpty() && ! description.containsAnyOf ("\r\n") && description.endsWithChar ('.')) << description;

        // A setting that names no parameter or no valid value throws here, as it would at build time.
        juce::MemoryBlock state;
        // `ASSERT` stops at the first preset whose state cannot be built, since its state would be
        // meaningless in the comparison below.
        ASSERT_NO_THROW (state = ostra::presets::stateOf (preset));
        // States are compared as base64 text because `juce::MemoryBlock` has no ordering for
        // `std::set`.
        EXPECT_TRUE (states.insert (state.toBase64Encoding()).second) << "the same state as another preset";
    }

    // The suite must ship at least 12 presets. Removing one below that fails here even if all the
    // others pass.
    EXPECT_GE (factoryPresets().size(), 12u);
}

// The manual must carry each preset as a table row of the form "| name | description |", with the
// text exactly as in the code.
TEST (FactoryPresets, TheManualListsEachWithItsDescription)
{
    const auto manual = juce::File (OSTRA_MANUAL_PATH).loadFileAsString();
    // An empty string means the manual file was missing or unreadable. Every `contains` below
    // would then fail, so the test stops here.
    ASSERT_TRUE (manual.isNotEmpty());

    for (const auto& preset : factoryPresets())
        EXPECT_TRUE (manual.contains ("| " + juce::String (preset.name) + " | " + preset.description + " |")) << preset.name;

    // The preset count written in the manual's prose must equal the number of presets in code, so
    // adding a preset means updating that sentence.
    EXPECT_TRUE (manual.contains (juce::String ((int) factoryPresets().size()) + " presets come with every installation"));
}

namespace ostra::test
{
namespace
{
    constexpr int block = 25; // divides a beat at 120 and at 90 BPM, and every note value down to 1/32
    constexpr double rate = 48000.0;
    // At 120 BPM a beat is 24000 samples at 48 kHz, so 24000 / 25 gives 960 blocks per beat. At 90
    // BPM a beat is 32000 samples, or 1280 blocks.
    constexpr int blocksPerBeat = 24000 / block; // at 120 BPM
    constexpr int bars = 8;

    // Builds the settings a command-line run would use: the preset's own assignments first, then
    // the test's `changes`, at the given tempo in blocks of 25 samples.
    cli::ProcessorSettings settingsOf (const presets::FactoryPreset& preset, double bpm, std::vector<const char*> changes = {})
    {
        cli::ProcessorSettings settings;
        for (const auto* setting : preset.settings)
            settings.preset.push_back (cli::parseAssignment (setting));
        // `changes` go into `sets`, kept apart from the preset's assignments. For example,
        // `render` uses them to override the mix or solo band 1.
        for (const auto* change : changes)
            settings.sets.push_back (cli::parseAssignment (change));
        settings.bpm = bpm;
        settings.blockSize = block;
        std::ostringstream warnings;
        // Warnings from `prepare` are collected and dropped, so a preset that only warns still
        // measures.
        settings.prepare (warnings);
        return settings;
    }

    /** What a preset does, measured through the shipped audio path: the bands' published positions
        over 8 bars at 120 and at 90 BPM, and, when asked, what it does to audio. */
    struct Measured
    {
        // Both tempos are measured once, on construction, and every check reuses them. `preset` is
        // held by reference, so the preset passed in must outlive this object.
        explicit Measured (const presets::FactoryPreset& p)
            : preset (p), at120 (cli::plot::motion (settingsOf (p, 120.0), bars, rate)), at90 (cli::plot::motion (settingsOf (p, 90.0), bars, rate))
        {
        }

        // Bands count from 1, and positions are taken from the 120 BPM run.
        const std::vector<float>& positions (int band) const { return at120.positions[(size_t) band - 1]; }

        // The furthest the band gets from the centre on either side. It returns 0 for a band that
        // never leaves the centre.
        float extent (int band) const
        {
            float largest = 0.0f;
            for (const auto p : positions (band))
                largest = std::max (largest, std::abs (p));
            return largest;
        }

        float range (int band) const
        {
            // `positions (band)` returns the same vector on both calls, so the two iterators
            // belong to one range.
            const auto [low, high] = std::minmax_element (positions (band).begin(), positions (band).end());
            return *high - *low;
        }

        /** The largest change of position over a number of blocks. */
        float largestChange (int band, int blocks) const
        {
            float largest = 0.0f;
            const auto& p = positions (band);
            // This compares each position with the one `blocks` later. If `blocks` is not shorter
            // than the run, the loop never runs and the result is 0.
            for (size_t i = 0; i + (size_t) blocks < p.size(); ++i)
                largest = std::max (largest, std::abs (p[i + (size_t) blocks] - p[i]));
            return largest;
        }

        /** Where the fundamental of a band's motion with this cycle (in blocks) stands, in degrees. */
        double phase (int band, int cycle) const
        {
            const auto& p = positions (band);
            std::complex<double> sum;
            // Only whole cycles are summed: the length is truncated to a multiple of `cycle`. For
            // a 4-beat cycle of 3840 blocks, 30720 blocks give exactly 8. The sum is the Fourier
            // coefficient at one cycle per `cycle` blocks, and its argument is the phase.
            for (size_t i = 0; i < p.size() / (size_t) cycle * (size_t) cycle; ++i)
                sum += (double) p[i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * (double) (i % (size_t) cycle) / cycle);
            return std::arg (sum) * 180.0 / juce::MathConstants<double>::pi;
        }

        /** How far band is ahead of band below in a cycle, in degrees from -180 to 180. */
        double ahead (int band, int below, int cycle) const
        {
            // `std::remainder` by 360 wraps the difference into -180 to 180. For example, 350 - 10
            // = 340 becomes -20.
            return std::remainder (phase (band, cycle) - phase (below, cycle), 360.0);
        }

        /** The largest difference between a band's positions at the same point of the song (half
            way through each beat) at 120 and at 90 BPM, and at the same moment in time. */
        std::pair<float, float> tempoDifferences (int band) const
        {
            const auto& fast = at120.positions[(size_t) band - 1];
            const auto& slow = at90.positions[(size_t) band - 1];
            float sameBeat = 0.0f, sameTime = 0.0f;
            for (int beat = 0; beat < bars * 4; ++beat)
                sameBeat = std::max (sameBeat, std::abs (fast[(size_t) (beat * 960 + 480 - 1)] - slow[(size_t) (beat * 1280 + 640 - 1)]));
            // Block for block at the same time, a synced band differs between the tempos while a
            // free-running one matches exactly.
            for (size_t i = 0; i < fast.size(); ++i)
                sameTime = std::max (sameTime, std::abs (fast[i] - slow[i]));
            return { sameBeat, sameTime };
        }

        /** The processor with the preset (and changes) over stereo audio, in blocks of 512 at 120 BPM. */
        juce::AudioBuffer<float> render (juce::AudioBuffer<float> audio, std::vector<const char*> changes = {}) const
        {
            auto settings = settingsOf (preset, 120.0, changes);
            // The block size is changed after `prepare` and before the processor is made, so audio
            // runs in blocks of 512 rather than the 25 used for the motion plots.
            settings.blockSize = 512;
            const auto processor = settings.makeProcessor();
            cli::OfflineRun run (*processor, rate, settings);
            for (int start = 0; start < audio.getNumSamples(); start += 512)
            {
                // The last block holds whatever is left, so the input need not be a multiple of
                // 512 samples.
                const auto n = std::min (512, audio.getNumSamples() - start);
                auto& buffer = run.blockBuffer();
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, audio, c, start, n);
                run.process (buffer, n);
                // After each block, this discards the frames the processor queued on its live
                // feed, which this run never reads.
                processor->liveFeed.discardFrames();
                for (int c = 0; c < 2; ++c)
                    audio.copyFrom (c, start, buffer, c, 0, n);
            }
            return audio;
        }

        /** The left/right swing of a mono tone over six bars, in dB. */
        double swing (double tone) const
        {
            auto settings = settingsOf (preset, 120.0);
            // The balance measurement uses blocks of 64. `swing (0)` reads the result for the
            // first and only tone given.
            settings.blockSize = 64;
            return cli::plot::balance (settings, { tone }, 6, rate).swing (0);
        }

        const presets::FactoryPreset& preset;
        cli::plot::Motion at120, at90;
    };

    /** Noise whose channels correlate by 0.6, in every band. */
    juce::AudioBuffer<float> partlyCorrelatedNoise()
    {
        // Channel 0 of two separate noise buffers serves as two sources. The right channel mixes
        // them with weights 0.6 and 0.8.
        const auto a = makeNoise (96000, 0.3f, 21), b = makeNoise (96000, 0.3f, 22);
        juce::AudioBuffer<float> result (2, 96000);
        for (int i = 0; i < 96000; ++i)
        {
            result.setSample (0, i, a.getSample (0, i));
            // With sources of equal power, 0.6² + 0.8² = 1 keeps the right channel at the left's
            // power, and its correlation with the left is 0.6.
            result.setSample (1, i, 0.6f * a.getSample (0, i) + 0.8f * b.getSample (0, i));
        }
        return result;
    }

    double correlation (const juce::AudioBuffer<float>& audio)
    {
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double l = audio.getSample (0, i), r = audio.getSample (1, i);
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }
        // This is correlation about zero, with no mean removed. It runs from -1 for opposite
        // channels to 1 for identical ones.
        return lr / std::sqrt (ll * rr);
    }

    // The claims descriptions make, each as a measurement.
    using Check = std::function<void (const Measured&)>;

    // A still band has exactly zero range: any movement at all fails.
    Check still (std::vector<int> bands)
    {
        return [bands] (const Measured& m)
        {
            for (const auto b : bands)
                EXPECT_EQ (m.range (b), 0.0f) << "band " << b << " moves";
        };
    }

    Check centred (int band)
    {
        return [band] (const Measured& m)
        { EXPECT_EQ (m.extent (band), 0.0f) << "band " << band << " leaves the centre"; };
    }

    /** Moving, never further from the centre than limit. */
    Check movesWithin (std::vector<int> bands, float limit)
    {
        return [bands, limit] (const Measured& m)
        {
            for (const auto b : bands)
            {
                // The band must also use more than half its allowed extent. A band that stays near
                // the centre fails even though it is within the limit. The 1e-6 margin below
                // absorbs float rounding at the limit.
                EXPECT_GT (m.range (b), 0.5f * limit) << "band " << b << " hardly moves";
                EXPECT_LE (m.extent (b), limit + 1.0e-6f) << "band " << b;
            }
        };
    }

    Check synced (std::vector<int> bands)
    {
        return [bands] (const Measured& m)
        {
            for (const auto b : bands)
            {
                // `sameBeat` near zero shows the band follows the song position. `sameTime` above
                // 0.05 shows that the tempo really changed its motion, so a still band cannot pass
                // as synced.
                const auto [sameBeat, sameTime] = m.tempoDifferences (b);
                EXPECT_LT (sameBeat, 2.0e-3f) << "band " << b << " does not follow the tempo";
                EXPECT_GT (sameTime, 0.05f) << "band " << b;
            }
        };
    }

    Check freeRunning (std::vector<int> bands)
    {
        return [bands] (const Measured& m)
        {
            for (const auto b : bands)
            {
                // Exactly zero difference at equal times means the tempo has no effect. The range
                // check keeps a still band from passing.
                EXPECT_EQ (m.tempoDifferences (b).second, 0.0f) << "band " << b << " follows the tempo";
                EXPECT_GT (m.range (b), 0.05f) << "band " << b << " hardly moves";
            }
        };
    }

    /** One cycle every this many beats: the motion repeats after it, not after half of it. */
    Check cycleOf (std::vector<int> bands, double beats)
    {
        return [bands, beats] (const Measured& m)
        {
            // A cycle in beats becomes blocks at 120 BPM. For example, 0.25 beats is 240 blocks
            // and 4 beats is 3840.
            const auto cycle = (int) std::lround (beats * blocksPerBeat);
            for (const auto b : bands)
            {
                EXPECT_LT (m.largestChange (b, cycle), 1.0e-3f) << "band " << b << " does not repeat every " << beats << " beats";
                // The motion must differ over half the cycle, so a motion twice as fast as
                // claimed, which also repeats over the full cycle, fails here.
                EXPECT_GT (m.largestChange (b, cycle / 2), 0.05f) << "band " << b << " repeats every " << beats / 2 << " beats";
            }
        };
    }

    Check ahead (int band, int below, double degrees, double cycleBeats)
    {
        return [=] (const Measured& m)
        {
            const auto measured = m.ahead (band, below, (int) std::lround (cycleBeats * blocksPerBeat));
            // The error is wrapped too, so a claim of 180 accepts a measurement of -179.
            EXPECT_LT (std::abs (std::remainder (measured - degrees, 360.0)), 2.0) << "band " << band << " is " << measured << " degrees ahead of band " << below;
        };
    }

    Check slow (std::vector<int> bands, float perSecond)
    {
        return [bands, perSecond] (const Measured& m)
        {
            // 1920 blocks is 2 beats, one second at 120 BPM, so `perSecond` bounds how far a band
            // moves in any second.
            for (const auto b : bands)
                EXPECT_LE (m.largestChange (b, 2 * blocksPerBeat), perSecond) << "band " << b << " in a second";
        };
    }

    /** Cycles per second, from the crossings of the band's mean position over 16 s. */
    Check cyclesPerSecond (std::vector<int> bands, double low, double high)
    {
        return [=] (const Measured& m)
        {
            for (const auto b : bands)
            {
                const auto& p = m.positions (b);
                // The mean is taken in double over all 30720 blocks of the 8 bars.
                const auto mean = std::accumulate (p.begin(), p.end(), 0.0) / (double) p.size();
                int crossings = 0;
                for (size_t i = 1; i < p.size(); ++i)
                    crossings += (p[i - 1] < mean) != (p[i] < mean) ? 1 : 0;
                // Each cycle crosses the mean twice, and 8 bars at 120 BPM last 16 s. At 0.8 Hz
                // that is 12.8 cycles, or about 25 crossings.
                const auto cycles = crossings / 2.0 / (bars * 2.0);
                EXPECT_GE (cycles, low) << "band " << b;
                EXPECT_LE (cycles, high) << "band " << b;
            }
        };
    }

    /** Held positions that change this many times a beat. */
    Check stepsPerBeat (int band, int steps)
    {
        return [=] (const Measured& m)
        {
            const auto& p = m.positions (band);
            int changes = 0;
            // Only the first 4 beats, 3840 blocks, are counted. At 64 steps a beat, a step lasts
            // 15 blocks, giving about 255 changes, or 63.75 per beat, within the tolerance of 0.5.
            for (size_t i = 1; i < (size_t) (4 * blocksPerBeat); ++i)
                changes += p[i] != p[i - 1] ? 1 : 0;
            EXPECT_NEAR (changes / 4.0, steps, 0.5) << "band " << band;
        };
    }

    /** Only hard left and hard right, changing sides on every eighth. */
    Check hardSidesOnEighths (int band)
    {
        return [band] (const Measured& m)
        {
            const auto& p = m.positions (band);
            int changes = 0;
            for (size_t i = 0; i < p.size(); ++i)
            {
                // Every position must be exactly -1 or 1, with no value in between.
                EXPECT_EQ (std::abs (p[i]), 1.0f) << "band " << band << " after block " << i;
                changes += i > 0 && p[i] != p[i - 1] ? 1 : 0;
            }
            // Eight bars have 64 eighths. The tolerance of 1 allows for the boundary at which the
            // first eighth starts.
            EXPECT_NEAR (changes, bars * 8, 1);
        };
    }

    /** Rising across each bar, with one jump back a bar. */
    Check risesEachBar (std::vector<int> bands)
    {
        return [bands] (const Measured& m)
        {
            for (const auto b : bands)
            {
                const auto& p = m.positions (b);
                int falls = 0;
                for (size_t i = 1; i < p.size(); ++i)
                    falls += p[i] < p[i - 1] ? 1 : 0;
                // One fall per bar is the jump back; every other block must rise or hold. A range
                // above 0.5 rules out a flat band.
                EXPECT_NEAR (falls, bars, 1) << "band " << b;
                EXPECT_GT (m.range (b), 0.5f) << "band " << b;
            }
        };
    }

    Check sitsOn (int band, float side)
    {
        return [=] (const Measured& m)
        {
            // `ASSERT` inside the lambda returns from the lambda only, so a band that crosses
            // reports once rather than for every block.
            for (const auto p : m.positions (band))
                ASSERT_GT (p * side, 0.0f) << "band " << band << " crosses the centre";
        };
    }

    Check lowToneSwingsAtMost (double tone, double decibels)
    {
        return [=] (const Measured& m)
        { EXPECT_LT (m.swing (tone), decibels) << tone << " Hz"; };
    }

    Check wider (bool more)
    {
        return [more] (const Measured& m)
        {
            const auto input = partlyCorrelatedNoise();
            const auto change = correlation (m.render (input)) - correlation (input);
            // Wider means the channels correlate less: correlation must fall by more than 0.05.
            // Narrower means it must rise by more than 0.05.
            EXPECT_TRUE (more ? change < -0.05 : change > 0.05) << "correlation changed by " << change;
        };
    }

    /** Band 1 alone (soloed) gives the same on both sides, from independent noise in each. */
    Check bandOneMono()
    {
        return [] (const Measured& m)
        {
            // The solo goes in as a change on top of the preset, so only band 1 reaches the
            // output.
            const auto alone = m.render (makeNoise (48000, 0.3f, 23), { "b1Solo=on" });
            float worst = 0.0f;
            for (int i = 0; i < alone.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (alone.getSample (0, i) - alone.getSample (1, i)));
            EXPECT_LT (worst, 1.0e-6f);
            // The level check keeps a silent output, which would match on both sides, from
            // passing.
            EXPECT_GT (alone.getMagnitude (0, 0, alone.getNumSamples()), 0.01f);
        };
    }

    /** The output is the dry input blended with the processed bands at this mix. */
    Check mixedAt (float mix)
    {
        return [mix] (const Measured& m)
        {
            const auto input = makeNoise (24000, 0.3f, 24);
            // Three renders of the same noise are made: as the preset stands, forced fully dry,
            // and forced fully wet. The first must equal dry + mix × (wet − dry) at every sample.
            const auto out = m.render (input), dry = m.render (input, { "mix=0" }), wet = m.render (input, { "mix=100" });
            float worst = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    worst = std::max (worst, std::abs (out.getSample (c, i) - (dry.getSample (c, i) + mix * (wet.getSample (c, i) - dry.getSample (c, i)))));
            EXPECT_LT (worst, 1.0e-5f);
        };
    }
} // namespace

// Every claim of every description is checked against measurements of that preset.
TEST (FactoryPresets, EachDoesWhatItsDescriptionSays)
{
    // Every claim of every description, measured through the shipped audio path (at 120 BPM where
    // a tempo matters; a beat is 0.5 s, a bar 2 s).
    const std::map<std::string, std::vector<Check>> claims {
        { "Init", { synced ({ 2, 3, 4 }), movesWithin ({ 2, 3, 4 }, 0.5f), centred (1), bandOneMono(), lowToneSwingsAtMost (60.0, 8.5), [] (const Measured& m)
                    { EXPECT_GT (m.swing (60.0), 7.5); } } },
        { "Slow Pad Drift", { freeRunning ({ 2, 3, 4 }), slow ({ 2, 3, 4 }, 0.75f), still ({ 1 }), wider (true) } },
        { "Hat Ping-Pong", { hardSidesOnEighths (4), still ({ 1, 2 }), movesWithin ({ 3 }, 0.2f), synced ({ 4 }) } },
        { "Mono Bass, Moving Highs", { lowToneSwingsAtMost (60.0, 3.0), movesWithin ({ 2 }, 0.1f), cycleOf ({ 4 }, 1.0), movesWithin ({ 4 }, 0.85f) } },
        { "Subtle Widener", { still ({ 1, 2, 3, 4 }), wider (true), bandOneMono() } },
        { "Random Stutter", { stepsPerBeat (3, 32), stepsPerBeat (4, 64), cycleOf ({ 3 }, 0.5), cycleOf ({ 4 }, 0.25), still ({ 1, 2 }) } },
        { "Rotary Sweep", { freeRunning ({ 1, 2, 3, 4 }), cyclesPerSecond ({ 1, 2, 3, 4 }, 0.78, 0.82), ahead (2, 1, 90.0, 2.5), ahead (3, 2, 90.0, 2.5), ahead (4, 3, 90.0, 2.5) } },
        { "Vocal Air", { still ({ 1, 2, 3 }), cycleOf ({ 4 }, 4.0), lowToneSwingsAtMost (1000.0, 1.0) } },
        { "Drum Bus Spread", { synced ({ 2, 3, 4 }), cycleOf ({ 2, 3, 4 }, 4.0), ahead (3, 2, 180.0, 4.0), ahead (4, 2, 90.0, 4.0), movesWithin ({ 2, 3, 4 }, 0.5f), mixedAt (0.7f) } },
        { "Band Chase", { synced ({ 1, 2, 3, 4 }), risesEachBar ({ 1, 2, 3, 4 }), ahead (2, 1, 90.0, 4.0), ahead (3, 2, 90.0, 4.0), ahead (4, 3, 90.0, 4.0) } },
        { "Guitar Double", { sitsOn (2, -1.0f), sitsOn (3, 1.0f), cycleOf ({ 2, 3 }, 8.0), ahead (3, 2, 180.0, 8.0), [] (const Measured& m)
                             {
                                 // A little: 15 % either way.
                                 EXPECT_NEAR (m.range (2), 0.3f, 0.01f);
                                 // A range of 0.3 is 0.15 to either side of the band's centre.
                                 EXPECT_NEAR (m.range (3), 0.3f, 0.01f);
                             } } },
        { "Fast Swirl", { freeRunning ({ 2, 3, 4 }), cyclesPerSecond ({ 2, 3, 4 }, 3.0, 6.0), still ({ 1 }) } },
        { "Narrow Focus", { still ({ 1, 2, 3, 4 }), wider (false) } },
        { "Half-Time Sway", { synced ({ 2, 3, 4 }), cycleOf ({ 2, 3, 4 }, 8.0), mixedAt (0.5f) } },
    };

    // The loop runs over the shipped presets, not the map, so a preset without claims fails. A map
    // entry whose preset no longer exists is never used.
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto found = claims.find (preset.name);
        // This `ASSERT` ends the whole test at the first unchecked preset.
        ASSERT_NE (found, claims.end()) << "a preset whose description nothing checks";
        // Constructing `Measured` runs the motion at both tempos once per preset. Only checks that
        // call `render` or `swing` process audio.
        const Measured measured (preset);

        for (const auto& check : found->second)
            check (measured);
    }
}
} // namespace ostra::test
