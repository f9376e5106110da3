#include "BandPanStage.h"

// Compiled once per vector target (Highway's foreach_target includes this file again for each).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/BandPanStage.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace ostra::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** sin x and cos x for |x| <= pi/4: Cephes' single-precision minimax polynomials, no range
    reduction (|error| <= 1.2e-7 there, tested). */
template <typename D, typename V>
HWY_INLINE void sinCosQuarter (D d, V x, V& s, V& c)
{
    const auto z = hn::Mul (x, x);

    auto ps = hn::Add (hn::Mul (hn::Set (d, -1.9515295891e-4f), z), hn::Set (d, 8.3321608736e-3f));
    ps = hn::Add (hn::Mul (ps, z), hn::Set (d, -1.6666654611e-1f));
    s = hn::Add (hn::Mul (hn::Mul (ps, z), x), x);

    auto pc = hn::Add (hn::Mul (hn::Set (d, 2.443315711809948e-5f), z), hn::Set (d, -1.388731625493765e-3f));
    pc = hn::Add (hn::Mul (pc, z), hn::Set (d, 4.166664568298827e-2f));
    c = hn::Add (hn::Sub (hn::Mul (hn::Mul (pc, z), z), hn::Mul (hn::Set (d, 0.5f), z)), hn::Set (d, 1.0f));
}

/** Rows of four bands, as many rows per value as the target's width holds (one with four lanes,
    four with sixteen); every band setting is repeated in each row's four lanes. */
static void panChunk (const BandPanStage::Chunk& chunk)
{
    const hn::ScalableTag<float> df;
    const hn::Half<decltype (df)> dh;
    const hn::Repartition<double, decltype (df)> dd;
    using VF = hn::Vec<decltype (df)>;
    const auto lanes = hn::Lanes (df);
    const auto rowsPerValue = (int) lanes / numBands;
    const auto& settings = chunk.settings;

    alignas (16) std::array<float, numBands> widths = settings.widths, keep { settings.lowMono ? 0.0f : 1.0f, 1.0f, 1.0f, 1.0f }, active {};

    if (settings.lowMono)
        widths[0] = 0.0f;

    for (size_t b = 0; b < numBands; ++b)
        active[b] = settings.active[b] ? 1.0f : 0.0f;

    const auto zero = hn::Zero (df);
    const auto depth = hn::LoadDup128 (df, settings.depths.data());
    const auto pan = hn::LoadDup128 (df, settings.pans.data());
    const auto width = hn::LoadDup128 (df, widths.data());
    const auto keepPosition = hn::Ne (hn::LoadDup128 (df, keep.data()), zero);
    const auto isActive = hn::Ne (hn::LoadDup128 (df, active.data()), zero);
    const auto half = hn::Set (df, 0.5f);
    const auto halfDouble = hn::Set (dd, 0.5);

    auto energyLow = hn::Zero (dd), energyHigh = hn::Zero (dd);
    VF position = zero;

    // The last rows of a chunk that does not fill a value are read from and written to padding.
    constexpr size_t maxLanes = HWY_MAX_BYTES / sizeof (float);
    alignas (64) float lfoPad[maxLanes] = {}, leftPad[maxLanes] = {}, rightPad[maxLanes] = {};
    alignas (64) float wetPairs[maxLanes], positions[maxLanes];
    alignas (64) int32_t pairIndices[maxLanes] = {};

    for (size_t j = 0; j < lanes / 2; ++j)
        pairIndices[j] = (int32_t) ((j / 2) * numBands + j % 2);

    const auto gatherPairs = hn::SetTableIndices (df, pairIndices);
    int rows = 0;

    for (int row = 0; row < chunk.n; row += rows)
    {
        rows = std::min (rowsPerValue, chunk.n - row);
        const float* lfo = chunk.lfoValues[row].data();
        const float* left = chunk.bandsLeft[row].data();
        const float* right = chunk.bandsRight[row].data();

        if (rows < rowsPerValue)
        {
            std::copy (lfo, lfo + rows * numBands, lfoPad);
            std::copy (left, left + rows * numBands, leftPad);
            std::copy (right, right + rows * numBands, rightPad);
            lfo = lfoPad;
            left = leftPad;
            right = rightPad;
        }

        auto pos = hn::Add (hn::Mul (hn::LoadU (df, lfo), depth), pan);
        pos = hn::Min (hn::Max (pos, hn::Set (df, -1.0f)), hn::Set (df, 1.0f));
        pos = hn::IfThenElseZero (keepPosition, pos);
        position = pos;

        // sqrt2 cos ((pos + 1) pi/4) = cos u - sin u and sqrt2 sin ((pos + 1) pi/4) = cos u + sin u,
        // with u = pos pi/4 in [-pi/4, pi/4].
        VF s, c;
        sinCosQuarter (df, hn::Mul (pos, hn::Set (df, 0.7853982f)), s, c);

        const auto l = hn::LoadU (df, left);
        const auto r = hn::LoadU (df, right);
        const auto mid = hn::Mul (hn::Add (r, l), half);
        const auto side = hn::Mul (hn::Mul (hn::Sub (l, r), half), width);
        const auto outLeft = hn::Mul (hn::Sub (c, s), hn::Add (side, mid));
        const auto outRight = hn::Mul (hn::Add (c, s), hn::Sub (mid, side));

        // The sum of each row's active bands, in every lane of the row.
        const auto rowSum = [] (VF v)
        {
            v = hn::Add (v, hn::Shuffle2301 (v));
            return hn::Add (v, hn::Shuffle1032 (v));
        };
        // (left, right) of each row at the start of its block, then the rows' pairs side by side.
        const auto pairs = hn::TableLookupLanes (hn::InterleaveLower (df, rowSum (hn::IfThenElseZero (isActive, outLeft)), rowSum (hn::IfThenElseZero (isActive, outRight))), gatherPairs);

        if (rows == rowsPerValue)
        {
            hn::StoreU (hn::LowerHalf (dh, pairs), dh, chunk.wet[row].data());
        }
        else
        {
            hn::StoreU (pairs, df, wetPairs);
            std::copy (wetPairs, wetPairs + rows * 2, chunk.wet[row].data());
        }

        // Energy in double precision, measured before the active test: a bypassed band still shows.
        // Padding rows hold silence and add nothing.
        const auto leftLow = hn::PromoteTo (dd, hn::LowerHalf (dh, outLeft)), leftHigh = hn::PromoteTo (dd, hn::UpperHalf (dh, outLeft));
        const auto rightLow = hn::PromoteTo (dd, hn::LowerHalf (dh, outRight)), rightHigh = hn::PromoteTo (dd, hn::UpperHalf (dh, outRight));
        energyLow = hn::Add (energyLow, hn::Mul (hn::Add (hn::Mul (leftLow, leftLow), hn::Mul (rightLow, rightLow)), halfDouble));
        energyHigh = hn::Add (energyHigh, hn::Mul (hn::Add (hn::Mul (leftHigh, leftHigh), hn::Mul (rightHigh, rightHigh)), halfDouble));
    }

    if (chunk.n > 0)
    {
        hn::StoreU (position, df, positions);
        std::copy (positions + (rows - 1) * numBands, positions + rows * numBands, chunk.lastPositions.begin());
    }

    // Lane j of the float values (the low half of them in energyLow) belongs to band j mod 4.
    alignas (64) double energies[maxLanes];
    hn::StoreU (energyLow, dd, energies);
    hn::StoreU (energyHigh, dd, energies + lanes / 2);

    for (size_t j = 0; j < lanes; ++j)
        chunk.energies[j % numBands] += energies[j];
}

static void balanceGains (float pos, float& leftGain, float& rightGain)
{
    const hn::FixedTag<float, 1> d;
    hn::Vec<decltype (d)> s, c;
    sinCosQuarter (d, hn::Mul (hn::Set (d, pos), hn::Set (d, 0.7853982f)), s, c);
    leftGain = hn::GetLane (hn::Sub (c, s));
    rightGain = hn::GetLane (hn::Add (c, s));
}
} // namespace ostra::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
    #include "SimdDispatch.h"

namespace ostra
{
static_assert (numBands == 4, "a row of four bands fills one 128-bit block of a value");

HWY_EXPORT (panChunk);
HWY_EXPORT (balanceGains);

BandPanStage::BandPanStage() noexcept
{
    useTarget (simd::preferredTarget());
}

void BandPanStage::prepare (const juce::dsp::ProcessSpec&) noexcept
{
    reset();
    useTarget (simd::preferredTarget());
}

void BandPanStage::useTarget (simd::Target target) noexcept
{
    simdTarget = target;
    kernel = simd::pick (HWY_DISPATCH_TABLE (panChunk), target);
}

void BandPanStage::process (const Settings& settings,
                            int n,
                            const BandSamples* lfoValues,
                            const BandSamples* bandsLeft,
                            const BandSamples* bandsRight,
                            std::array<float, 2>* wet) noexcept
{
    kernel ({ settings, n, lfoValues, bandsLeft, bandsRight, wet, energies, lastPositions });
}

std::pair<float, float> BandPanStage::balanceGains (float pos) noexcept
{
    float left = 0.0f, right = 0.0f;
    simd::pick (HWY_DISPATCH_TABLE (balanceGains), simd::preferredTarget()) (pos, left, right);
    return { left, right };
}
} // namespace ostra
#endif
