#include "BandSplitter.h"

namespace ostra
{
void BandSplitter::prepare (double newSampleRate, const std::array<float, 3>& cutoffs) noexcept
{
    sampleRate = newSampleRate;

    for (auto& channel : filters)
    {
        for (auto& filter : channel)
        {
            filter.sampleRate = newSampleRate;
            filter.reset();
        }
    }

    for (size_t k = 0; k < 3; ++k)
    {
        smoothers[k].reset (newSampleRate, rampSeconds);
        smoothers[k].setCurrentAndTargetValue (cutoffs[k]);
    }

    cachedCutoffs = { -1.0f, -1.0f, -1.0f };
}

void BandSplitter::setTargets (const std::array<float, 3>& cutoffs) noexcept
{
    for (size_t k = 0; k < 3; ++k)
        smoothers[k].setTargetValue (cutoffs[k]);
}
} // namespace ostra
