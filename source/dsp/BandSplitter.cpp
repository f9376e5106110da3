#include "BandSplitter.h"

// Compiled once per vector target (Highway's foreach_target includes this file again for each).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/BandSplitter.cpp"
#include <hwy/foreach_target.h>

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace ostra::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** The three crossovers' four stages, both channels side by side: each value holds
    (left, right, left, right), so the lanes 2 and 3 repeat 0 and 1 at no extra cost. */
void splitStages (BandSplitter::LaneStages& state,
                  const float* left,
                  const float* right,
                  int n,
                  const float* gains,
                  bool gliding,
                  BandSplitter::BandSamples* bandsLeft,
                  BandSplitter::BandSamples* bandsRight)
{
    const hn::FixedTag<float, 4> d;
    using V = hn::Vec<decltype (d)>;

    V s[numCrossovers][4];

    for (size_t k = 0; k < numCrossovers; ++k)
        for (size_t j = 0; j < 4; ++j)
            s[k][j] = hn::LoadU (d, state[k][j].data());

    V g[numCrossovers] = { hn::Set (d, gains[0]), hn::Set (d, gains[1]), hn::Set (d, gains[2]) };

    for (int i = 0; i < n; ++i)
    {
        if (gliding)
            for (size_t k = 0; k < numCrossovers; ++k)
                g[k] = hn::Set (d, gains[(size_t) i * 4 + k]);

        auto rest = hn::InterleaveLower (d, hn::Set (d, left[i]), hn::Set (d, right[i]));
        V band[numBands];

        for (size_t k = 0; k < numCrossovers; ++k)
        {
            auto x = rest;

            for (auto& stage : s[k])
            {
                x = hn::Add (hn::Mul (hn::Sub (x, stage), g[k]), stage);
                stage = x;
            }

            band[k] = x;
            rest = hn::Sub (rest, x);
        }

        band[numCrossovers] = rest;

        // Any non-finite stage makes the top band non-finite too, so one test per sample finds it;
        // the channel (lane) of each crossover that went bad is cleared.
        if (! hn::AllTrue (d, hn::IsFinite (rest))) [[unlikely]]
        {
            for (auto& crossover : s)
            {
                auto bad = hn::Not (hn::IsFinite (crossover[0]));

                for (const auto& stage : crossover)
                    bad = hn::Or (bad, hn::Not (hn::IsFinite (stage)));

                for (auto& stage : crossover)
                    stage = hn::IfThenZeroElse (bad, stage);
            }
        }

        // (b0 b1 b2 b3) per channel from four (left, right, left, right) values.
        const auto low = hn::InterleaveLower (d, band[0], band[1]); // L0 L1 R0 R1
        const auto high = hn::InterleaveLower (d, band[2], band[3]); // L2 L3 R2 R3
        hn::StoreU (hn::ConcatLowerLower (d, high, low), d, bandsLeft[i].data());
        hn::StoreU (hn::ConcatUpperUpper (d, high, low), d, bandsRight[i].data());
    }

    for (size_t k = 0; k < numCrossovers; ++k)
        for (size_t j = 0; j < 4; ++j)
            hn::StoreU (s[k][j], d, state[k][j].data());
}

void crossoverGains (const float* cutoffs, float* gains, int count, float sampleRate)
{
    const hn::ScalableTag<float> d;
    const auto minusTwoPi = hn::Set (d, -6.2831855f);
    const auto rate = hn::Set (d, sampleRate);
    const auto one = hn::Set (d, 1.0f);
    const auto lanes = (int) hn::Lanes (d);

    for (int i = 0; i < count; i += lanes)
    {
        const auto a = hn::Exp (d, hn::Div (hn::Mul (hn::LoadU (d, cutoffs + i), minusTwoPi), rate));
        hn::StoreU (hn::Sub (one, a), d, gains + i);
    }
}
} // namespace ostra::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
    #include "SimdDispatch.h"

namespace ostra
{
static_assert (numBands == 4, "the four bands of a channel are the four lanes of one value");

HWY_EXPORT (splitStages);
HWY_EXPORT (crossoverGains);

BandSplitter::BandSplitter() noexcept
{
    useTarget (simd::preferredTarget());
}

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
    useTarget (simd::preferredTarget());
}

void BandSplitter::useTarget (simd::Target target) noexcept
{
    simdTarget = target;
    splitKernel = simd::pick (HWY_DISPATCH_TABLE (splitStages), target);
    coefficientKernel = simd::pick (HWY_DISPATCH_TABLE (crossoverGains), target);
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

void BandSplitter::process (const float* left, const float* right, int n, BandSamples* bandsLeft, BandSamples* bandsRight) noexcept
{
    for (int start = 0; start < n; start += chunkSize)
        processChunk (left + start, right + start, std::min (chunkSize, n - start), bandsLeft + start, bandsRight + start);
}

void BandSplitter::processChunk (const float* left, const float* right, int n, BandSamples* bandsLeft, BandSamples* bandsRight) noexcept
{
    // Row i: the limited cutoffs of sample i (Hz) and then their coefficients; the fourth lane is padding.
    alignas (64) std::array<float, chunkSize * 4> cutoffs {}, gains;
    bool moved = false;

    for (int i = 0; i < n; ++i)
    {
        const auto s1 = smoothers[0].getNextValue();
        const auto s2 = smoothers[1].getNextValue();
        const auto s3 = smoothers[2].getNextValue();
        const auto e = effectiveCutoffs (s1, s2, s3);
        auto* row = cutoffs.data() + i * 4;

        for (size_t k = 0; k < numCrossovers; ++k)
        {
            row[k] = CrossoverLowpass::limitCutoff (e[k], sampleRate);
            moved = moved || row[k] != cachedCutoffs[k];
        }

        row[3] = 20.0f;
    }

    // The exponentials are only evaluated while a crossover moves, a whole chunk at once.
    if (moved)
    {
        coefficientKernel (cutoffs.data(), gains.data(), n * 4, (float) sampleRate);
        const auto last = (size_t) (n - 1) * 4;

        for (size_t k = 0; k < numCrossovers; ++k)
        {
            cachedCutoffs[k] = cutoffs[last + k];
            coefficients[k] = gains[last + k];
        }
    }
    else
    {
        std::copy (coefficients.begin(), coefficients.end(), gains.begin());
    }

    LaneStages stages;

    for (size_t k = 0; k < numCrossovers; ++k)
        for (size_t j = 0; j < 4; ++j)
            stages[k][j] = { filters[0][k].stages[j], filters[1][k].stages[j], filters[0][k].stages[j], filters[1][k].stages[j] };

    splitKernel (stages, left, right, n, gains.data(), moved, bandsLeft, bandsRight);

    for (size_t k = 0; k < numCrossovers; ++k)
    {
        for (size_t j = 0; j < 4; ++j)
        {
            filters[0][k].stages[j] = stages[k][j][0];
            filters[1][k].stages[j] = stages[k][j][1];
        }
    }
}
} // namespace ostra
#endif
