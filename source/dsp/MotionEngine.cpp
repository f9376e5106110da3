/*
 * Processes a stereo block in place, in chunks of at most chunkSize samples. Each chunk is split
 * into bands, and the LFOs give a value per band. The pan stage turns those into wet samples, and
 * the dry/wet stage writes the result back over the input. After the whole block, the output
 * frames, band energies and pan positions go to the feed.
 */
#include "MotionEngine.h"

namespace ostra
{
void MotionEngine::prepare (const juce::dsp::ProcessSpec& setup, const BandSplitter::Cutoffs& crossovers, float mix, float gain) noexcept
{
    bandSplitter.prepare (setup, crossovers);
    lfoBank.prepare (setup);
    bandPan.prepare (setup);
    dryWet.prepare (setup, mix, gain);
}

// The LFO bank and the dry/wet stage are left as they are here, so LFO phases keep running.
void MotionEngine::reset() noexcept
{
    bandSplitter.reset();
    bandPan.reset();
}

void MotionEngine::setTargets (const BandSplitter::Cutoffs& crossovers, float mix, float gain) noexcept
{
    bandSplitter.setTargets (crossovers);
    dryWet.setTargets (mix, gain);
}

void MotionEngine::useTarget (simd::Target target) noexcept
{
    bandSplitter.useTarget (target);
    lfoBank.useTarget (target);
    bandPan.useTarget (target);
    dryWet.useTarget (target);
}

void MotionEngine::process (float* left, float* right, int n, const Settings& settings, LiveFeed& feed) noexcept
{
    std::array<BandSplitter::BandSamples, chunkSize> bandsLeft, bandsRight, lfoValues;
    std::array<std::array<float, 2>, chunkSize> wet;

    bandPan.reset();

    for (int start = 0; start < n; start += chunkSize)
    {
        const auto count = std::min (chunkSize, n - start);
        auto* chunkLeft = left + start;
        auto* chunkRight = right + start;

        // Each chunk reuses the same band and LFO buffers, so the splitter and LFOs must fill them
        // before the pan stage reads them.
        bandSplitter.process (chunkLeft, chunkRight, count, bandsLeft.data(), bandsRight.data());
        lfoBank.process (settings.lfo, count, lfoValues.data());
        bandPan.process (settings.bands, count, lfoValues.data(), bandsLeft.data(), bandsRight.data(), wet.data());
        dryWet.process (chunkLeft, chunkRight, wet.data(), count);
    }

    feed.pushFrames (left, right, n);
    feed.publishLevels (bandPan.energy(), n);

    // With zero samples no chunk runs, so no positions are published.
    if (n > 0)
        feed.publishPositions (bandPan.positions());
}

} // namespace ostra
