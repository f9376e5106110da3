#include "BandSplitter.h"

namespace ostra
{
static_assert (numBands == 4, "the four bands of a channel are the four lanes of one value");

void BandSplitter::prepare (const juce::dsp::ProcessSpec& setup, const Cutoffs& cutoffs) noexcept
{
    sampleRate = setup.sampleRate;

    for (auto& channel : filters)
        for (auto& filter : channel)
            filter.prepare (setup);

    for (size_t k = 0; k < smoothers.size(); ++k)
    {
        smoothers[k].reset (sampleRate, rampSeconds);
        smoothers[k].setCurrentAndTargetValue (cutoffs[k]);
    }

    cachedCutoffs = { -1.0f, -1.0f, -1.0f };
}

void BandSplitter::reset() noexcept
{
    for (auto& channel : filters)
        for (auto& filter : channel)
            filter.reset();
}

void BandSplitter::setTargets (const Cutoffs& cutoffs) noexcept
{
    for (size_t k = 0; k < smoothers.size(); ++k)
        smoothers[k].setTargetValue (cutoffs[k]);
}

forcedinline const BandSplitter::Cutoffs& BandSplitter::nextCoefficients() noexcept
{
    const auto s1 = smoothers[0].getNextValue();
    const auto s2 = smoothers[1].getNextValue();
    const auto s3 = smoothers[2].getNextValue();
    const auto e = effectiveCutoffs (s1, s2, s3);

    // Both channels share one coefficient per crossover, and the exponential is only evaluated
    // when the limited cutoff moved: identical results, a fraction of the work while steady.
    for (size_t k = 0; k < e.size(); ++k)
    {
        const auto limited = CrossoverLowpass::limitCutoff (e[k], sampleRate);

        if (limited != cachedCutoffs[k])
        {
            cachedCutoffs[k] = limited;
            coefficients[k] = CrossoverLowpass::coefficient (limited, sampleRate);
        }
    }

    return coefficients;
}

namespace
{
    /** Clears the channel (lane) of each crossover whose stages went NaN or infinite. Out of line:
        it runs only after bad input, and inlined it would keep the stages from their registers. */
    template <typename Lanes>
    [[gnu::noinline]] void clearNonFiniteLanes (std::array<std::array<typename Lanes::Float4, 4>, numCrossovers>& stages) noexcept
    {
        for (auto& crossover : stages)
        {
            for (const auto& stage : crossover)
            {
                const auto bad = Lanes::nonFinite (stage);

                if (Lanes::any (bad))
                    for (auto& s : crossover)
                        s = Lanes::clear (s, bad);
            }
        }
    }
} // namespace

template <typename Lanes>
void BandSplitter::process (const float* left, const float* right, int n, BandSamples* bandsLeft, BandSamples* bandsRight) noexcept
{
    using Float4 = typename Lanes::Float4;

    // [crossover][stage], each holding (left, right, 0, 0).
    std::array<std::array<Float4, 4>, numCrossovers> stages;

    for (size_t k = 0; k < numCrossovers; ++k)
        for (size_t s = 0; s < 4; ++s)
            stages[k][s] = Lanes::set (filters[0][k].stages[s], filters[1][k].stages[s], 0.0f, 0.0f);

    for (int i = 0; i < n; ++i)
    {
        const auto& g = nextCoefficients();
        auto rest = Lanes::set (left[i], right[i], 0.0f, 0.0f);
        Float4 split[numBands];

        for (size_t k = 0; k < numCrossovers; ++k)
        {
            split[k] = CrossoverLowpass::runStages (rest, Lanes::splat (g[k]), stages[k]);
            rest = rest - split[k];
        }

        split[numCrossovers] = rest;

        // Any non-finite stage makes the top band non-finite too, so one test per sample finds it.
        if (Lanes::any (Lanes::nonFinite (rest))) [[unlikely]]
            clearNonFiniteLanes<Lanes> (stages);

        Float4 bandLeft, bandRight;
        Lanes::pairsToChannels (split, bandLeft, bandRight);
        Lanes::store (bandsLeft[i].data(), bandLeft);
        Lanes::store (bandsRight[i].data(), bandRight);
    }

    for (size_t k = 0; k < numCrossovers; ++k)
    {
        for (size_t s = 0; s < 4; ++s)
        {
            std::array<float, 4> lanes;
            Lanes::store (lanes.data(), stages[k][s]);
            filters[0][k].stages[s] = lanes[0];
            filters[1][k].stages[s] = lanes[1];
        }
    }
}

template void BandSplitter::process<lanes::Portable> (const float*, const float*, int, BandSamples*, BandSamples*) noexcept;
#if OSTRA_LANES_SSE2
template void BandSplitter::process<lanes::Sse2> (const float*, const float*, int, BandSamples*, BandSamples*) noexcept;
#endif
} // namespace ostra
