#pragma once

#include <array>
#include <cmath>

namespace ostra
{
/** One crossover's low-pass for one channel: four one-pole stages in series,
    y[n] = y[n-1] + g (x[n] - y[n-1]) with g = 1 - exp (-2 pi f / sr), 24 dB per octave above f. */
struct CrossoverLowpass
{
    /** Cutoff as the filter uses it: below 20 Hz gives 20 Hz, above 0.45 sr gives 0.45 sr. */
    static float limitCutoff (float cutoff, double sampleRate) noexcept
    {
        if (cutoff < 20.0f)
            return 20.0f;

        return std::min (cutoff, (float) (sampleRate * 0.45));
    }

    /** g = 1 - expf (f (-2 pi) / sr) for an already limited cutoff f, in single precision. */
    static float gainForLimitedCutoff (float limitedCutoff, double sampleRate) noexcept
    {
        return 1.0f - std::exp (limitedCutoff * -6.2831855f / (float) sampleRate);
    }

    /** Runs x through the four stages with the coefficient g; returns the fourth stage's output. */
    float processWithGain (float x, float g) noexcept
    {
        for (auto& s : stages)
        {
            const auto y = (x - s) * g + s;
            s = y;
            x = y;
        }

        return x;
    }

    /** Runs x through the four stages at the given cutoff (Hz); returns the fourth stage's output. */
    float processSample (float x, float cutoff) noexcept
    {
        return processWithGain (x, gainForLimitedCutoff (limitCutoff (cutoff, sampleRate), sampleRate));
    }

    /** Clears the four stages. */
    void reset() noexcept { stages = {}; }

    double sampleRate = 48000.0;
    std::array<float, 4> stages {};
};
} // namespace ostra
