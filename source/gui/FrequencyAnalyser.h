#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace ostra
{
/** The display's spectrum of the output. Frames of 2048 samples, not overlapping, go through a
    periodic Hann window; per bin m = sqrt ((|L|^2 + |R|^2) / 2) / 512, so a full-scale sine centred
    on a bin in both channels reads 1 (0 dBFS). A bin rises at once and falls by at most the release
    factor per frame; decay() lets the whole spectrum sink while no audio arrives. */
class FrequencyAnalyser
{
public:
    static constexpr int order = 11;
    static constexpr int size = 1 << order;
    static constexpr int numBins = size / 2 + 1;

    /** The magnitude of a full-scale sine centred on a bin, after the Hann window: size / 4. */
    static constexpr float fullScale = (float) size / 4.0f;

    /** Per frame, at most -2.85 dB. */
    static constexpr float releasePerFrame = 0.72f;

    /** Per call of decay(), -1.41 dB. */
    static constexpr float idleDecay = 0.85f;

    /** The highest bin a frequency is read from: the interpolation needs the bin above it. */
    static constexpr int highestReadBin = size / 2 - 1;

    FrequencyAnalyser();

    /** Adds one output frame; every 2048th completes an analysis frame at once. */
    void push (float left, float right) noexcept;

    /** Multiplies every bin by idleDecay. */
    void decay() noexcept;

    /** Smoothed linear magnitude of bins 0..1024. */
    const std::array<float, numBins>& magnitudes() const noexcept { return spectrum; }

    /** Linear magnitude at a frequency: bin = f 2048 / sr limited to 0..1023, linear between its neighbours. */
    float magnitudeAt (float frequency, float sampleRate) const noexcept { return magnitudeAtBin (binOf (frequency, sampleRate)); }

    /** The fractional bin a frequency is read from: f 2048 / sr limited to 0..1023. */
    static float binOf (float frequency, float sampleRate) noexcept;

    /** Linear magnitude at a fractional bin of binOf, linear between its neighbours. */
    float magnitudeAtBin (float bin) const noexcept;

    /** The largest magnitude of all bins. */
    float peak() const noexcept;

private:
    void analyseFrame() noexcept;

    juce::dsp::FFT fft { order };
    std::array<float, size> window {};
    float fifo[2][size] {};
    float work[2][2 * size] {};
    std::array<float, numBins> spectrum {};
    int fifoIndex = 0;

    JUCE_DECLARE_NON_COPYABLE (FrequencyAnalyser)
};
} // namespace ostra
