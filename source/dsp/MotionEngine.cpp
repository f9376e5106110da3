#include "MotionEngine.h"

namespace ostra
{
void MotionEngine::prepare (double newSampleRate, const std::array<float, 3>& crossovers, float mix, float gain) noexcept
{
    sampleRate = newSampleRate;
    splitter.prepare (newSampleRate, crossovers);

    mixSmoother.reset (newSampleRate, mixRampSeconds);
    outputGainSmoother.reset (newSampleRate, mixRampSeconds);
    mixSmoother.setCurrentAndTargetValue (mix);
    outputGainSmoother.setCurrentAndTargetValue (gain);
}

void MotionEngine::setTargets (const std::array<float, 3>& crossovers, float mix, float gain) noexcept
{
    splitter.setTargets (crossovers);
    mixSmoother.setTargetValue (mix);
    outputGainSmoother.setTargetValue (gain);
}

void MotionEngine::process (float* left, float* right, int numSamples, const Block& block, LiveFeed& feed) noexcept
{
    std::array<double, 4> energy {};
    std::array<float, 4> positions {};
    std::array<double, 4> increments {};
    std::array<float, 4> widths {};

    for (size_t b = 0; b < 4; ++b)
    {
        increments[b] = block.bands[b].rate / sampleRate;
        widths[b] = block.bands[b].width;
    }

    // The mono lock makes band 1 mono and centred, whatever its LFO.
    if (block.lowMono)
        widths[0] = 0.0f;

    BandSplitter::Bands bands;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto dryLeft = left[i];
        const auto dryRight = right[i];
        splitter.process (dryLeft, dryRight, bands);

        auto wetLeft = 0.0f;
        auto wetRight = 0.0f;

        for (size_t b = 0; b < 4; ++b)
        {
            const auto& band = block.bands[b];
            const auto v = lfo.value (b, band.shape, band.phaseOffset->load (std::memory_order_relaxed));
            const auto pos = (b == 0 && block.lowMono) ? 0.0f : BandPanStage::position (v, band.depth, band.pan);
            const auto pair = BandPanStage::process (bands.left[b], bands.right[b], pos, widths[b]);
            positions[b] = pos;

            if (band.active)
            {
                wetLeft += pair.left;
                wetRight += pair.right;
            }

            const auto l = (double) pair.left;
            const auto r = (double) pair.right;
            energy[b] += (l * l + r * r) * 0.5;

            lfo.advance (b, increments[b]);
        }

        const auto mix = mixSmoother.getNextValue();
        const auto gain = outputGainSmoother.getNextValue();
        left[i] = ((wetLeft - dryLeft) * mix + dryLeft) * gain;
        right[i] = ((wetRight - dryRight) * mix + dryRight) * gain;
    }

    // Frames and positions go out once per block: the reader cannot tell the difference, and the
    // queue's atomics are touched once instead of at every sample.
    feed.pushFrames (left, right, numSamples);
    feed.publishLevels (energy, numSamples);

    if (numSamples > 0)
        feed.publishPositions (positions);
}
} // namespace ostra
