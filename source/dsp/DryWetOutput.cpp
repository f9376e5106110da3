#include "DryWetOutput.h"

namespace ostra
{
void DryWetOutput::prepare (const juce::dsp::ProcessSpec& setup, float mixValue, float gainValue) noexcept
{
    mix.reset (setup.sampleRate, rampSeconds);
    gain.reset (setup.sampleRate, rampSeconds);
    mix.setCurrentAndTargetValue (mixValue);
    gain.setCurrentAndTargetValue (gainValue);
}

void DryWetOutput::reset() noexcept
{
    mix.setCurrentAndTargetValue (mix.getTargetValue());
    gain.setCurrentAndTargetValue (gain.getTargetValue());
}

void DryWetOutput::setTargets (float mixValue, float gainValue) noexcept
{
    mix.setTargetValue (mixValue);
    gain.setTargetValue (gainValue);
}

void DryWetOutput::process (float* left, float* right, const std::array<float, 2>* wet, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto m = mix.getNextValue();
        const auto g = gain.getNextValue();
        const auto dryLeft = left[i], dryRight = right[i];
        left[i] = ((wet[i][0] - dryLeft) * m + dryLeft) * g;
        right[i] = ((wet[i][1] - dryRight) * m + dryRight) * g;
    }
}
} // namespace ostra
