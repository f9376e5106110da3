#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <bit>
#include <cstring>
#include <optional>
#include <vector>

// Renders kept as files: raw little-endian float32, interleaved left/right. What the reference
// renders, the saved sessions' renders and their recorder share.
namespace ostra::test
{
/** Stereo noise from a fixed linear congruential generator, the same on every platform. */
inline juce::AudioBuffer<float> fixedNoise (int numFrames)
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

    return buffer;
}

/** The buffer's samples, interleaved, in the file's byte order. */
inline juce::MemoryBlock asRecording (const juce::AudioBuffer<float>& buffer)
{
    juce::MemoryBlock bytes ((size_t) buffer.getNumSamples() * 2 * sizeof (float));
    auto* words = static_cast<uint32_t*> (bytes.getData());

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            words[(size_t) i * 2 + (size_t) c] = juce::ByteOrder::swapIfBigEndian (std::bit_cast<uint32_t> (buffer.getSample (c, i)));

    return bytes;
}

/** A recording's samples, interleaved; nothing if the file cannot be read. */
inline std::optional<std::vector<float>> loadRecording (const juce::File& file)
{
    juce::MemoryBlock stored;

    if (! file.loadFileAsData (stored))
        return std::nullopt;

    const auto* words = static_cast<const uint32_t*> (stored.getData());
    std::vector<float> samples (stored.getSize() / sizeof (uint32_t));

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::bit_cast<float> (juce::ByteOrder::swapIfBigEndian (words[i]));

    return samples;
}

/** Where a render departs from a recording by more than 1e-6 (-120 dBFS), from a frame on: every sample within
    1e-6, or within 1e-6 of the recording's own peak around it (128 samples either side) where an
    absurd input drives it far above full scale; two non-finite samples agree. */
struct Departure
{
    int differing = 0;
    int first = -1; ///< interleaved index of the first departing sample
    float worst = 0.0f; ///< the largest difference between finite samples

    bool matches() const noexcept { return differing == 0; }
};

inline Departure compareWithRecording (const juce::AudioBuffer<float>& rendered, const std::vector<float>& expected, int fromFrame = 0)
{
    Departure d;
    const auto numSamples = (size_t) rendered.getNumSamples() * 2;

    if (expected.size() != numSamples)
    {
        d.differing = (int) std::max (numSamples, expected.size());
        return d;
    }

    auto localPeak = [&] (size_t i)
    {
        float peak = 1.0f;

        for (size_t j = i < 128 ? 0 : i - 128; j < std::min (expected.size(), i + 129); ++j)
            if (std::isfinite (expected[j]))
                peak = std::max (peak, std::abs (expected[j]));

        return peak;
    };

    for (size_t i = (size_t) fromFrame * 2; i < numSamples; ++i)
    {
        const auto a = rendered.getSample ((int) (i % 2), (int) (i / 2));
        const auto b = expected[i];

        if (! std::isfinite (a) && ! std::isfinite (b))
            continue;

        const auto difference = std::abs (a - b);
        d.worst = std::max (d.worst, difference);

        if (! (difference <= 1.0e-6f || difference <= 1.0e-6f * localPeak (i)))
        {
            d.first = d.first < 0 ? (int) i : d.first;
            ++d.differing;
        }
    }

    return d;
}

/** One line for a failed comparison. */
inline juce::String describe (const Departure& d)
{
    return juce::String (d.differing) + " samples differ, the first at frame " + juce::String (d.first / 2) + ", channel "
           + juce::String (d.first % 2) + "; largest difference " + juce::String (d.worst);
}
} // namespace ostra::test
