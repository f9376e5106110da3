#pragma once

#include "../params/ParameterTable.h"
#include "CrossoverLowpass.h"
#include "Simd.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace ostra
{
/** Splits a stereo signal into four bands at three smoothed crossovers, by subtraction:
    band1 = LP1 (x), band2 = LP2 (x - band1), band3 = LP3 (x - band1 - band2), band4 = the rest,
    so the four bands of a channel always sum to its input. Crossover k + 1 is kept at least
    1.35 times crossover k inside the audio path; the parameters themselves are not changed. */
class BandSplitter
{
public:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using Cutoffs = std::array<float, numCrossovers>;
    using BandSamples = std::array<float, numBands>;

    static constexpr float minimumSpacing = params::crossoverSpacing;
    static constexpr double rampSeconds = 0.035;

    /** One stereo sample's four bands per channel. */
    struct Bands
    {
        BandSamples left {};
        BandSamples right {};
    };

    /** Picks the vector target (simd::preferredTarget), as prepare does. */
    BandSplitter() noexcept;

    /** Sets the sample rate, clears every stage and starts the cutoffs at these values (Hz), unramped. */
    void prepare (const juce::dsp::ProcessSpec& setup, const Cutoffs& cutoffs) noexcept;

    /** Clears every filter stage; the cutoffs and their ramps carry on. */
    void reset() noexcept;

    /** New crossover targets (Hz); each glides there over 35 ms. */
    void setTargets (const Cutoffs& cutoffs) noexcept;

    /** Splits n samples. For each: the smoothers advance once, then the left and the right channel
        run through the filters side by side in lanes (on eight-lane targets the three crossovers
        too, software-pipelined); band b goes to bandsLeft[i][b] and
        bandsRight[i][b]. A filter whose stages turn NaN or infinite is cleared at once, so one bad
        input sample does not silence the output for good. */
    void process (const float* left, const float* right, int n, BandSamples* bandsLeft, BandSamples* bandsRight) noexcept;

    /** One stereo sample: process with n = 1. */
    void process (float left, float right, Bands& out) noexcept { process (&left, &right, 1, &out.left, &out.right); }

    /** The smoothed cutoffs after the spacing rule: e1 = s1, e2 = max (1.35 e1, s2), e3 = max (1.35 e2, s3). */
    static Cutoffs effectiveCutoffs (float s1, float s2, float s3) noexcept
    {
        const auto e1 = s1;
        const auto e2 = std::max (e1 * minimumSpacing, s2);
        const auto e3 = std::max (e2 * minimumSpacing, s3);
        return { e1, e2, e3 };
    }

    /** The smoothed frequency of crossover k (0..2), before the spacing rule. */
    const Smoother& cutoffSmoother (int k) const noexcept { return smoothers[(size_t) k]; }

    /** The low-pass of crossover k (0..2) for a channel (0 left, 1 right). */
    const CrossoverLowpass& filter (int channel, int k) const noexcept { return filters[(size_t) channel][(size_t) k]; }

    /** Runs the filters with this target's code from now on (prepare picks simd::preferredTarget). */
    void useTarget (simd::Target target) noexcept;

    /** The target the filters run with. */
    simd::Target target() const noexcept { return simdTarget; }

    /** The four stages of the three crossovers, lanes (left, right, left, right): [crossover][stage][lane]. */
    using LaneStages = std::array<std::array<std::array<float, 4>, 4>, numCrossovers>;

    /** Runs n samples through the stages with gains[i][k] the coefficient of crossover k at sample i
        (row 0 for every sample unless gliding); bands go to bandsLeft[i], bandsRight[i]. */
    using SplitKernel = void (*) (LaneStages& stages, const float* left, const float* right, int n, const float* gains, bool gliding, BandSamples* bandsLeft, BandSamples* bandsRight);

    /** gains[i] = 1 - exp (cutoffs[i] (-2 pi) / sr) for i < count rounded up to the target's width (at most 16). */
    using CoefficientKernel = void (*) (const float* cutoffs, float* gains, int count, float sampleRate);

private:
    static constexpr int chunkSize = 64;

    /** One chunk of at most chunkSize samples. */
    void processChunk (const float* left, const float* right, int n, BandSamples* bandsLeft, BandSamples* bandsRight) noexcept;

    /** [channel][crossover] */
    std::array<std::array<CrossoverLowpass, numCrossovers>, 2> filters {};
    std::array<Smoother, numCrossovers> smoothers {};
    double sampleRate = 48000.0;
    Cutoffs cachedCutoffs { -1.0f, -1.0f, -1.0f };
    Cutoffs coefficients {};
    simd::Target simdTarget = 0;
    SplitKernel splitKernel = nullptr;
    CoefficientKernel coefficientKernel = nullptr;
};
} // namespace ostra
