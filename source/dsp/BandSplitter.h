#pragma once

#include "CrossoverLowpass.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace ostra
{
/** Splits a stereo sample into four bands at three smoothed crossovers, by subtraction:
    band1 = LP1 (x), band2 = LP2 (x - band1), band3 = LP3 (x - band1 - band2), band4 = the rest,
    so the four bands of a channel always sum to its input. Crossover k + 1 is kept at least
    1.35 times crossover k inside the audio path; the parameters themselves are not changed. */
class BandSplitter
{
public:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    static constexpr float minimumSpacing = 1.35f;
    static constexpr double rampSeconds = 0.035;

    struct Bands
    {
        std::array<float, 4> left {};
        std::array<float, 4> right {};
    };

    /** Sets the sample rate, clears every stage and starts the cutoffs at the given values (Hz), unramped. */
    void prepare (double sampleRate, const std::array<float, 3>& cutoffs) noexcept;

    /** New crossover targets (Hz); each glides there over 35 ms. */
    void setTargets (const std::array<float, 3>& cutoffs) noexcept;

    /** Advances the smoothers one sample and splits the left and then the right input sample. */
    void process (float left, float right, Bands& out) noexcept
    {
        nextGains();
        split (left, filters[0], out.left);
        split (right, filters[1], out.right);

        if (! std::isfinite (out.left[3] - out.right[3]))
            clearNonFiniteStages();
    }

    /** Clears every filter whose stages hold a NaN or an infinity, so that one bad input sample
        does not silence the output for good; finite filters are left alone. Any non-finite
        stage makes the top band non-finite too, which is what callers test per sample. */
    void clearNonFiniteStages() noexcept
    {
        for (auto& channel : filters)
            for (auto& filter : channel)
                for (auto s : filter.stages)
                    if (! std::isfinite (s))
                        filter.reset();
    }

    /** The smoothed cutoffs after the spacing rule: e1 = s1, e2 = max (1.35 e1, s2), e3 = max (1.35 e2, s3). */
    static std::array<float, 3> effectiveCutoffs (float s1, float s2, float s3) noexcept
    {
        const auto e1 = s1;
        const auto e2 = std::max (e1 * minimumSpacing, s2);
        const auto e3 = std::max (e2 * minimumSpacing, s3);
        return { e1, e2, e3 };
    }

    /** Advances the smoothers one sample; returns the coefficient g of each crossover for it. */
    const std::array<float, 3>& nextGains() noexcept
    {
        const auto e = nextEffectiveCutoffs();

        for (size_t k = 0; k < 3; ++k)
            updateGain (k, e[k]);

        return gains;
    }

    /** [channel][crossover] */
    std::array<std::array<CrossoverLowpass, 3>, 2> filters {};
    std::array<Smoother, 3> smoothers {};

private:
    std::array<float, 3> nextEffectiveCutoffs() noexcept
    {
        const auto s1 = smoothers[0].getNextValue();
        const auto s2 = smoothers[1].getNextValue();
        const auto s3 = smoothers[2].getNextValue();
        return effectiveCutoffs (s1, s2, s3);
    }

    // Both channels share one coefficient per crossover, and the exponential is only evaluated
    // when the limited cutoff moved: identical results, a fraction of the work while steady.
    void updateGain (size_t k, float cutoff) noexcept
    {
        const auto limited = CrossoverLowpass::limitCutoff (cutoff, sampleRate);

        if (limited != cachedCutoffs[k])
        {
            cachedCutoffs[k] = limited;
            gains[k] = CrossoverLowpass::gainForLimitedCutoff (limited, sampleRate);
        }
    }

    void split (float x, std::array<CrossoverLowpass, 3>& channel, std::array<float, 4>& bands) noexcept
    {
        auto rest = x;

        for (size_t k = 0; k < 3; ++k)
        {
            bands[k] = channel[k].processWithGain (rest, gains[k]);
            rest = rest - bands[k];
        }

        bands[3] = rest;
    }

    double sampleRate = 48000.0;
    std::array<float, 3> cachedCutoffs { -1.0f, -1.0f, -1.0f };
    std::array<float, 3> gains {};
};
} // namespace ostra
