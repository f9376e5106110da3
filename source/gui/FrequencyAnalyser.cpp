/*
 * Gathers stereo output samples into 2048-sample frames and turns each full frame into a smoothed
 * magnitude spectrum. push fills the two FIFOs and calls analyseFrame on the sample that completes
 * a frame. magnitudes, magnitudeAtBin and peak read the spectrum that analyseFrame and decay
 * write.
 */
#include "FrequencyAnalyser.h"

namespace ostra
{
FrequencyAnalyser::FrequencyAnalyser()
{
    // Dividing by size rather than size - 1 makes the window periodic: window[0] is 0 and
    // window[1024] is 1.
    for (int k = 0; k < size; ++k)
        window[(size_t) k] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) k / (float) size);
}

void FrequencyAnalyser::push (float left, float right) noexcept
{
    fifo[0][fifoIndex] = left;
    fifo[1][fifoIndex] = right;

    if (++fifoIndex == size)
    {
        fifoIndex = 0;
        analyseFrame();
    }
}

void FrequencyAnalyser::decay() noexcept
{
    for (auto& m : spectrum)
        m *= idleDecay;
}

void FrequencyAnalyser::analyseFrame() noexcept
{
    // A silent frame transforms to nothing at all: every bin just releases.
    const auto isSilent = [] (const float (&channel)[size])
    { return std::all_of (std::begin (channel), std::end (channel), [] (float x)
                          { return x == 0.0f; }); };
    // Both channels must be exactly zero; any nonzero sample takes the full transform.
    const auto silent = isSilent (fifo[0]) && isSilent (fifo[1]);

    if (silent)
    {
        for (auto& m : spectrum)
            m = std::max (0.0f, releasePerFrame * m);

        return;
    }

    for (int c = 0; c < 2; ++c)
    {
        // The transform works in place on 2 * size floats; clearing them first keeps the last
        // frame's values out of the upper half.
        std::fill (std::begin (work[c]), std::end (work[c]), 0.0f);

        for (int k = 0; k < size; ++k)
            work[c][k] = window[(size_t) k] * fifo[c][k];

        fft.performFrequencyOnlyForwardTransform (work[c]);
    }

    for (size_t j = 0; j < (size_t) numBins; ++j)
    {
        // A full-scale sine on a bin in both channels gives 512 per channel, so sqrt (0.5 * (512²
        // + 512²)) / 512 = 1.
        const auto m = std::sqrt (0.5f * (work[0][j] * work[0][j] + work[1][j] * work[1][j])) / fullScale;
        // A bin takes a louder reading at once but falls to no less than 0.72 of its last value.
        spectrum[j] = std::max (m, releasePerFrame * spectrum[j]);
    }
}

float FrequencyAnalyser::binOf (float frequency, float sampleRate) noexcept
{
    // 1 kHz at 48 kHz gives 1000 * 2048 / 48000 ≈ 42.67.
    return juce::jlimit (0.0f, (float) highestReadBin, frequency * (float) size / sampleRate);
}

float FrequencyAnalyser::magnitudeAtBin (float bin) const noexcept
{
    // Since binOf stops at 1023, i + 1 is at most 1024, the last of the 1025 bins.
    const auto i = (size_t) bin;
    return std::lerp (spectrum[i], spectrum[i + 1], bin - (float) i);
}

float FrequencyAnalyser::peak() const noexcept
{
    auto highest = 0.0f;

    for (const auto m : spectrum)
        highest = std::max (highest, m);

    return highest;
}
} // namespace ostra
