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
static void splitStages (BandSplitter::LaneStages& state,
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

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
/** With eight lanes: the three crossovers run side by side, both channels each, software-pipelined
    (lanes 0-1 crossover 1 at step t on sample t, lanes 2-3 crossover 2 on sample t - 4, lanes 4-5
    crossover 3 on sample t - 8), so a step's input waits only on the step four back and the
    processor overlaps four steps instead of one sample's twelve stages in series. A chunk takes
    n + 8 steps; the first and last eight leave the lanes that have no sample untouched. */
static void splitStagesPipelined (BandSplitter::LaneStages& state,
                                  const float* left,
                                  const float* right,
                                  int n,
                                  const float* gains,
                                  bool gliding,
                                  BandSplitter::BandSamples* bandsLeft,
                                  BandSplitter::BandSamples* bandsRight)
{
    const hn::FixedTag<float, 8> d;
    const hn::FixedTag<float, 4> d4;
    using V = hn::Vec<decltype (d)>;
    constexpr int skew = 4, lag = 2 * skew, maxSteps = 64 + lag;
    const auto steps = n + lag;

    // Per step: each lane's coefficient, 0 where the lane has no sample (and in lanes 6-7), then
    // the four stages' output and the input less that output, skewed as the lanes run.
    alignas (32) float stepGains[maxSteps * 8] = {}, outputs[maxSteps * 8], rests[maxSteps * 8];

    // Steady crossovers need the table only where lanes have no sample: the first and last steps.
    for (int t = 0; t < steps; ++t)
    {
        if (! gliding && t == lag && n > lag)
            t = n;

        for (int k = 0; k < numCrossovers; ++k)
        {
            const auto sample = t - skew * k;

            if (sample >= 0 && sample < n)
                stepGains[t * 8 + 2 * k] = stepGains[t * 8 + 2 * k + 1] = gains[(gliding ? sample * 4 : 0) + k];
        }
    }

    alignas (32) const float steadyGains[8] = { gains[0], gains[0], gains[1], gains[1], gains[2], gains[2], 0.0f, 0.0f };
    const auto steady = hn::LoadU (d, steadyGains);

    V s[4];

    for (size_t j = 0; j < 4; ++j)
    {
        alignas (32) float lanes[8] = {};

        for (size_t k = 0; k < numCrossovers; ++k)
        {
            lanes[2 * k] = state[k][j][0];
            lanes[2 * k + 1] = state[k][j][1];
        }

        s[j] = hn::LoadU (d, lanes);
    }

    // A rest moves two lanes up to become the next crossover's input; lanes 6-7 stay 0.
    alignas (32) static constexpr int32_t up[8] = { 0, 1, 0, 1, 2, 3, 6, 7 };
    const auto moveUp = hn::SetTableIndices (d, up);
    const auto channels = hn::FirstN (d, 2);
    const auto zero = hn::Zero (d);
    V previous[skew] = { zero, zero, zero, zero };

    for (int t = 0; t < steps; ++t)
    {
        auto& rest = previous[t % skew];
        const auto x = t < n ? hn::InterleaveLower (d, hn::Set (d, left[t]), hn::Set (d, right[t])) : zero;
        const auto in = hn::IfThenElse (channels, x, hn::TableLookupLanes (rest, moveUp));
        const auto allLanes = t >= lag && t < n;
        const auto g = allLanes && ! gliding ? steady : hn::LoadU (d, stepGains + t * 8);
        auto y = in;

        if (allLanes)
        {
            for (auto& stage : s)
            {
                y = hn::Add (hn::Mul (hn::Sub (y, stage), g), stage);
                stage = y;
            }
        }
        else
        {
            const auto active = hn::Ne (g, zero);

            for (auto& stage : s)
            {
                y = hn::Add (hn::Mul (hn::Sub (y, stage), g), stage);
                stage = hn::IfThenElse (active, y, stage);
            }
        }

        rest = hn::Sub (in, y);
        hn::StoreU (y, d, outputs + t * 8);
        hn::StoreU (rest, d, rests + t * 8);

        // A non-finite stage makes its rest non-finite at once; that lane's stages are cleared.
        if (! hn::AllTrue (d, hn::IsFinite (rest))) [[unlikely]]
        {
            auto bad = hn::Not (hn::IsFinite (s[0]));

            for (const auto& stage : s)
                bad = hn::Or (bad, hn::Not (hn::IsFinite (stage)));

            for (auto& stage : s)
                stage = hn::IfThenZeroElse (bad, stage);
        }
    }

    // Sample i: band 1 from step i, band 2 from step i + 4, band 3 and the rest from step i + 8.
    alignas (32) static constexpr int32_t topBand[8] = { 0, 1, 2, 3, 4, 5, 4, 5 };
    alignas (32) static constexpr int32_t byChannel[8] = { 0, 2, 4, 6, 1, 3, 5, 7 };
    const auto moveTop = hn::SetTableIndices (d, topBand);
    const auto split = hn::SetTableIndices (d, byChannel);
    const auto firstFour = hn::FirstN (d, 4), firstSix = hn::FirstN (d, 6);

    for (int i = 0; i < n; ++i)
    {
        const auto top = hn::TableLookupLanes (hn::LoadU (d, rests + (i + lag) * 8), moveTop);
        auto bands = hn::IfThenElse (firstSix, hn::LoadU (d, outputs + (i + lag) * 8), top);
        bands = hn::IfThenElse (firstFour, hn::LoadU (d, outputs + (i + skew) * 8), bands);
        bands = hn::IfThenElse (channels, hn::LoadU (d, outputs + i * 8), bands); // L1 R1 L2 R2 L3 R3 L4 R4
        const auto sorted = hn::TableLookupLanes (bands, split);
        hn::StoreU (hn::LowerHalf (d4, sorted), d4, bandsLeft[i].data());
        hn::StoreU (hn::UpperHalf (d4, sorted), d4, bandsRight[i].data());
    }

    for (size_t j = 0; j < 4; ++j)
    {
        alignas (32) float lanes[8];
        hn::StoreU (s[j], d, lanes);

        for (size_t k = 0; k < numCrossovers; ++k)
            state[k][j] = { lanes[2 * k], lanes[2 * k + 1], lanes[2 * k], lanes[2 * k + 1] };
    }
}
#endif

/** The pipelined split where the target has eight lanes and the chunk is long enough for the
    eight extra steps to pay; the plain one otherwise. */
static void splitChunk (BandSplitter::LaneStages& state,
                        const float* left,
                        const float* right,
                        int n,
                        const float* gains,
                        bool gliding,
                        BandSplitter::BandSamples* bandsLeft,
                        BandSplitter::BandSamples* bandsRight)
{
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
    if (n >= 16)
        return splitStagesPipelined (state, left, right, n, gains, gliding, bandsLeft, bandsRight);
#endif
    splitStages (state, left, right, n, gains, gliding, bandsLeft, bandsRight);
}

static void crossoverGains (const float* cutoffs, float* gains, int count, float sampleRate)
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

HWY_EXPORT (splitChunk);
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
    splitKernel = simd::pick (HWY_DISPATCH_TABLE (splitChunk), target);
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
    const auto gliding = smoothers[0].isSmoothing() || smoothers[1].isSmoothing() || smoothers[2].isSmoothing();

    // Steady crossovers give every sample of the chunk the cutoffs of the first.
    for (int i = 0; i < (gliding ? n : 1); ++i)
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
        const auto rows = gliding ? n : 1;
        coefficientKernel (cutoffs.data(), gains.data(), rows * 4, (float) sampleRate);
        const auto last = (size_t) (rows - 1) * 4;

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

    splitKernel (stages, left, right, n, gains.data(), gliding && moved, bandsLeft, bandsRight);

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
