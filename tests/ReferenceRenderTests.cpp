#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

// Renders kept from a known-good build: every vector target must render each sample within 1e-6
// (-120 dBFS) of them, so any change to the audio path that changes the sound fails here. Where an
// absurd input (3e38) drives the signal far above full scale, -120 dB is taken against the
// signal's own peak around the sample (64 frames either side) instead of against full scale. To
// record them again after a deliberate change of sound (with the machine's best target):
// OSTRA_RECORD_REFERENCE_RENDERS=1 OstraTests --gtest_filter='ReferenceRenders.*'
// Each file is the render as raw little-endian float32, interleaved left/right.

namespace ostra::test
{
namespace
{
    struct Change
    {
        int sample;
        const char* id;
        float value;
    };

    struct Scenario
    {
        const char* name;
        double sampleRate;
        int blockSize;
        std::optional<double> tempo;
        std::vector<std::pair<juce::String, float>> settings;
        std::vector<Change> changes; ///< applied before the first block starting at or after sample
        std::vector<std::pair<int, float>> badInput; ///< sample, value put in the left channel
    };

    constexpr int numFrames = 8192;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    std::vector<Scenario> scenarios()
    {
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

    /** Deterministic noise from a fixed linear congruential generator, the same on every platform. */
    juce::AudioBuffer<float> makeInput (const Scenario& s)
    {
        juce::AudioBuffer<float> buffer (2, numFrames);
        uint32_t state = 12345u;

        for (int i = 0; i < numFrames; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                state = state * 1664525u + 1013904223u;
                buffer.setSample (c, i, ((float) (state >> 8) / 16777216.0f - 0.5f) * 1.2f);
            }
        }

        for (const auto& [sample, value] : s.badInput)
            buffer.setSample (0, sample, value);

        return buffer;
    }

    std::vector<uint32_t> render (const Scenario& s)
    {
        ProcessorHarness h (s.sampleRate, s.blockSize);
        FixedTempoPlayHead playHead (s.tempo);
        h.processor.setPlayHead (&playHead);

        for (const auto& [id, value] : s.settings)
            h.set (id, value);

        // Settings made after prepare glide in like a host's first automation; start from them.
        h.processor.prepareToPlay (s.sampleRate, s.blockSize);

        auto buffer = makeInput (s);
        size_t next = 0;
        h.process (buffer, s.blockSize, [&] (int start, int)
                   {
                       while (next < s.changes.size() && s.changes[next].sample <= start)
                       {
                           h.set (s.changes[next].id, s.changes[next].value);
                           ++next;
                       } });
        h.processor.setPlayHead (nullptr);

        std::vector<uint32_t> bits ((size_t) numFrames * 2);

        for (int i = 0; i < numFrames; ++i)
            for (int c = 0; c < 2; ++c)
                std::memcpy (&bits[(size_t) i * 2 + (size_t) c], buffer.getReadPointer (c) + i, sizeof (float));

        return bits;
    }

    juce::File referenceFile (const Scenario& s)
    {
        return juce::File (OSTRA_TEST_DATA_DIR).getChildFile ("reference-renders").getChildFile (juce::String (s.name) + ".f32");
    }
} // namespace

TEST (ReferenceRenders, EveryTargetRendersTheRecordedSamplesWithin1e6)
{
    const auto record = juce::SystemStats::getEnvironmentVariable ("OSTRA_RECORD_REFERENCE_RENDERS", {}).isNotEmpty();

    for (const auto target : record ? std::vector { simd::preferredTarget() } : targetsToTest ("Reference renders"))
    {
        ForcedSimdTarget forced (target);

        for (const auto& s : scenarios())
        {
            SCOPED_TRACE (juce::String (s.name) + " with " + simd::targetName (target));
            const auto bits = render (s);
            const auto file = referenceFile (s);

            if (record)
            {
                file.getParentDirectory().createDirectory();
                ASSERT_TRUE (file.replaceWithData (bits.data(), bits.size() * sizeof (uint32_t)));
                continue;
            }

            juce::MemoryBlock stored;
            ASSERT_TRUE (file.loadFileAsData (stored)) << file.getFullPathName();
            ASSERT_EQ (stored.getSize(), bits.size() * sizeof (uint32_t));

            const auto* stored32 = static_cast<const uint32_t*> (stored.getData());
            std::vector<float> expected (bits.size());

            for (size_t i = 0; i < bits.size(); ++i)
                expected[i] = std::bit_cast<float> (juce::ByteOrder::swapIfBigEndian (stored32[i]));

            auto localPeak = [&] (size_t i)
            {
                float peak = 1.0f;

                for (size_t j = i < 128 ? 0 : i - 128; j < std::min (expected.size(), i + 129); ++j)
                    if (std::isfinite (expected[j]))
                        peak = std::max (peak, std::abs (expected[j]));

                return peak;
            };

            int differing = 0, first = -1;
            float worst = 0.0f;

            for (size_t i = 0; i < bits.size(); ++i)
            {
                const auto a = std::bit_cast<float> (bits[i]);
                const auto b = expected[i];
                const auto bothNonFinite = ! std::isfinite (a) && ! std::isfinite (b);

                if (! bothNonFinite)
                    worst = std::max (worst, std::abs (a - b));

                if (! bothNonFinite && ! (std::abs (a - b) <= 1.0e-6f || std::abs (a - b) <= 1.0e-6f * localPeak (i)))
                {
                    first = first < 0 ? (int) i : first;
                    ++differing;
                }
            }

            EXPECT_EQ (differing, 0) << "first at frame " << first / 2 << ", channel " << first % 2 << "; largest difference " << worst;
        }
    }
}
} // namespace ostra::test
