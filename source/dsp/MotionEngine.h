#pragma once

#include "BandPanStage.h"
#include "BandSplitter.h"
#include "LiveFeed.h"
#include "MotionLfo.h"

#include <array>
#include <atomic>

namespace ostra
{
/** The whole audio path, sample by sample: split into four bands, move each band with its LFO,
    widen and balance it, sum the active bands, blend with the dry input and apply the output gain. */
class MotionEngine
{
public:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    static constexpr double mixRampSeconds = 0.02;

    /** One band's values for one block. */
    struct Band
    {
        double rate = 0.0; ///< LFO cycles per second
        int shape = MotionLfo::sine;
        float pan = 0.0f; ///< -1..1
        float depth = 0.0f; ///< 0..1
        float width = 1.0f; ///< 0..2
        bool active = true; ///< reaches the wet sum
        const std::atomic<float>* phaseOffset = nullptr; ///< degrees, read at every sample
    };

    struct Block
    {
        bool lowMono = false;
        std::array<Band, 4> bands {};
    };

    /** Sets the sample rate, clears the filters and starts crossovers, mix and gain at these values, unramped. */
    void prepare (double sampleRate, const std::array<float, 3>& crossovers, float mix, float gain) noexcept;

    /** New targets: crossovers glide over 35 ms, mix (0..1) and linear gain over 20 ms. */
    void setTargets (const std::array<float, 3>& crossovers, float mix, float gain) noexcept;

    /** Processes n samples in place: out = ((wet - dry) mix + dry) gain; publishes to the feed. */
    void process (float* left, float* right, int numSamples, const Block& block, LiveFeed& feed) noexcept;

    BandSplitter splitter;
    MotionLfo lfo;
    Smoother mixSmoother;
    Smoother outputGainSmoother;
    double sampleRate = 48000.0;

private:
    double offsetInTurns (size_t band, float offsetDegrees) noexcept;

    std::array<float, 4> lastOffsets { -1.0f, -1.0f, -1.0f, -1.0f };
    std::array<double, 4> offsetTurns {};
};
} // namespace ostra
