#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

namespace ostra
{
/** One crossover's low-pass for one channel: four one-pole stages in series,
    y[n] = y[n-1] + g (x[n] - y[n-1]) with g = 1 - exp (-2 pi f / sr), 24 dB per octave above f. */
class CrossoverLowpass
{
public:
    /** Cutoff as the filter uses it: below 20 Hz gives 20 Hz, above 0.45 sr gives 0.45 sr. */
    static float limitCutoff (float cutoff, double sampleRate) noexcept
    {
        if (cutoff < 20.0f)
            return 20.0f;

        return std::min (cutoff, (float) (sampleRate * 0.45));
    }

    /** g = 1 - expf (f (-2 pi) / sr) for an already limited cutoff f, in single precision. */
    static float coefficient (float limitedCutoff, double sampleRate) noexcept
    {
        return 1.0f - std::exp (limitedCutoff * -6.2831855f / (float) sampleRate);
    }

    /** The four stages on x with coefficient g: s_i = (x - s_i) g + s_i, x = s_i, for i = 1..4;
        returns the fourth stage's output. T is float (one channel) or a lane value (channels side by side). */
    template <typename T>
    static T runStages (T x, T g, std::array<T, 4>& stages) noexcept
    {
        for (auto& s : stages)
        {
            x = (x - s) * g + s;
            s = x;
        }

        return x;
    }

    /** Sets the sample rate and clears the stages. */
    void prepare (const juce::dsp::ProcessSpec& setup) noexcept
    {
        sampleRate = setup.sampleRate;
        reset();
    }

    /** Clears the four stages. */
    void reset() noexcept { stages = {}; }

    /** Runs x through the four stages at the given cutoff (Hz); returns the fourth stage's output. */
    float processSample (float x, float cutoff) noexcept
    {
        return runStages (x, coefficient (limitCutoff (cutoff, sampleRate), sampleRate), stages);
    }

    /** The last output of each stage. */
    const std::array<float, 4>& state() const noexcept { return stages; }

private:
    friend class BandSplitter; // runs both channels' stages side by side in lanes

    double sampleRate = 48000.0;
    std::array<float, 4> stages {};
};
} // namespace ostra
