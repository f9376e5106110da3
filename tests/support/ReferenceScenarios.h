/*
 * Lists the reference scenarios and renders each one through ProcessorHarness as a host would.
 * Each Scenario carries its sample rate, block size, optional host tempo, settings applied before
 * preparing, timed parameter changes, and non-finite or huge samples written into the left
 * channel. makeInput builds the fixed noise input with those samples in place. render drives the
 * processor block by block and applies each change once its block is reached, and file names the
 * stored recording that render is compared with.
 */
#pragma once

#include "ProcessorHarness.h"
#include "RecordedAudio.h"

#include <optional>
#include <vector>

// The reference renders: scenarios that together move every parameter, rendered by the processor
// as a host would run it. Their recordings come from a known-good build, written by
// build/record-reference-renders (tests/record); the test holds every vector target to them.

namespace ostra::test
{
namespace reference
{
    struct Change
    {
        // The change applies at the first block whose start is at or past this sample, so with
        // blocks of 64 a change at 1000 lands at the block starting at 1024.
        int sample;
        const char* id;
        float value;
    };

    struct Scenario
    {
        const char* name;
        double sampleRate;
        int blockSize;
        // With no value, the play head is built from an empty tempo.
        std::optional<double> tempo;
        std::vector<std::pair<juce::String, float>> settings;
        std::vector<Change> changes; ///< applied before the first block starting at or after sample
        std::vector<std::pair<int, float>> badInput; ///< sample, value put in the left channel
    };

    // Every scenario renders this many frames, so every badInput sample index must be below it.
    inline constexpr int numFrames = 8192;
    inline const float nan = std::numeric_limits<float>::quiet_NaN();
    inline const float inf = std::numeric_limits<float>::infinity();

    inline std::vector<Scenario> scenarios()
    {
        // Block sizes range from 1 to 512. Because 37 does not divide 8192, blocks in the 44.1 kHz
        // scenario never line up with the buffer's length.
        return {
            { "defaults-48k-512", 48000.0, 512, std::nullopt, {}, {}, {} },
            { "moving-44k-37",
              44100.0,
              37,
              std::nullopt,
              { { "sync", 0 }, { "lowMono", 0 }, { "b1Rate", 3.1f }, { "b2Rate", 5.7f }, { "b3Rate", 8.9f }, { "b4Rate", 11.3f }, { "b1Shape", 0 }, { "b2Shape", 1 }, { "b3Shape", 2 }, { "b4Shape", 3 }, { "b1Depth", 80 }, { "b2Depth", 60 }, { "b3Depth", 100 }, { "b4Depth", 70 }, { "b1Pan", -20 }, { "b2Pan", 30 }, { "b4Pan", 50 }, { "b1Width", 60 }, { "b2Width", 140 }, { "b3Width", 200 }, { "b4Width", 0 }, { "b2Phase", 45 }, { "b3Phase", 190 }, { "b4Phase", 300 } },
              {},
              {} },
            { "synced-shapes-96k-1",
              96000.0,
              1,
              97.0,
              { { "b1Shape", 4 }, { "b2Shape", 5 }, { "b3Shape", 0 }, { "b4Shape", 1 }, { "b1Division", 11 }, { "b2Division", 10 }, { "b3Division", 9 }, { "b4Division", 8 }, { "b1Depth", 90 }, { "b2Depth", 100 }, { "b3Depth", 40 }, { "b4Depth", 100 } },
              { { 2000, "b2Phase", 90 }, { 4000, "b3Phase", 359.9f }, { 6000, "lowMono", 0 }, { 6000, "b1Pan", -60 } },
              {} },
            { "gliding-48k-64",
              48000.0,
              64,
              140.0,
              { { "b2Shape", 5 }, { "b4Shape", 2 }, { "b3Width", 170 } },
              { { 1000, "xover1", 700 }, { 1000, "xover2", 400 }, { 1000, "xover3", 1500 }, { 2500, "xover1", 60 }, { 2500, "xover2", 4800 }, { 2500, "xover3", 16000 }, { 3000, "mix", 40 }, { 3000, "output", -6 }, { 5000, "output", 12 }, { 6000, "sync", 0 } },
              {} },
            { "solo-bypass-22k-512",
              22050.0,
              512,
              120.0,
              { { "xover3", 16000 }, { "b2Solo", 1 }, { "b3Bypass", 1 }, { "b3Solo", 1 }, { "mix", 70 }, { "b2Shape", 5 }, { "b2Division", 9 } },
              { { 4000, "b2Solo", 0 }, { 4000, "b4Solo", 1 } },
              {} },
            { "non-finite-48k-512",
              48000.0,
              512,
              std::nullopt,
              { { "lowMono", 0 }, { "sync", 0 }, { "b1Rate", 7 }, { "b1Depth", 50 } },
              {},
              { { 1000, nan }, { 3000, inf }, { 3001, -inf }, { 5000, 3.0e38f } } },
        };
    }

    inline juce::AudioBuffer<float> makeInput (const Scenario& s)
    {
        auto buffer = fixedNoise (numFrames);

        // Only channel 0 is overwritten, so the right channel keeps its noise beside the bad
        // samples.
        for (const auto& [sample, value] : s.badInput)
            buffer.setSample (0, sample, value);

        return buffer;
    }

    inline juce::AudioBuffer<float> render (const Scenario& s)
    {
        ProcessorHarness h (s.sampleRate, s.blockSize);
        FixedTempoPlayHead playHead (s.tempo);
        // The play head lives on this function's stack, which is why it is detached again before
        // render returns.
        h.processor.setPlayHead (&playHead);

        for (const auto& [id, value] : s.settings)
            h.set (id, value);

        // Settings made after prepare glide in like a host's first automation; start from them.
        h.processor.prepareToPlay (s.sampleRate, s.blockSize);

        auto buffer = makeInput (s);
        size_t next = 0;
        h.process (buffer, s.blockSize, [&] (int start, int)
                   {
                       // next only moves forward, so changes must be listed in ascending sample
                       // order. Every change due by this block's start is applied in listed order,
                       // so all three crossover moves at 1000 land together at block start 1024.
                       while (next < s.changes.size() && s.changes[next].sample <= start)
                       {
                           h.set (s.changes[next].id, s.changes[next].value);
                           ++next;
                       } });
        h.processor.setPlayHead (nullptr);

        return buffer;
    }

    inline juce::File file (const Scenario& s)
    {
        return juce::File (OSTRA_TEST_DATA_DIR).getChildFile ("reference-renders").getChildFile (juce::String (s.name) + ".f32");
    }
} // namespace reference
} // namespace ostra::test
