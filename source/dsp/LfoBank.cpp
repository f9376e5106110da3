#include "LfoBank.h"

#include <algorithm>

// Compiled once per vector target (Highway's foreach_target includes this file again for each).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/LfoBank.cpp"
#include <hwy/foreach_target.h>

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace ostra::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** Each lane's shape evaluated at phases in [0, 1): rows of four bands, as many rows per value as
    the target's width holds (one with four lanes, four with sixteen). */
static void lfoShapes (const double* phases, const std::array<int, numBands>& shapes, int n, LfoBank::BandSamples* values)
{
    const hn::ScalableTag<float> df;
    const hn::Half<decltype (df)> dh;
    const hn::Repartition<double, decltype (df)> dd;
    using VF = hn::Vec<decltype (df)>;
    using VD = hn::Vec<decltype (dd)>;
    const auto lanes = hn::Lanes (df);
    const auto rowsPerValue = (int) lanes / numBands;

    // Which lanes take which shape; any index outside the list behaves as Sine.
    std::array<bool, 6> used {};
    alignas (16) std::array<std::array<float, numBands>, 6> isShape {};

    for (size_t b = 0; b < numBands; ++b)
    {
        const auto shape = shapes[b] < LfoBank::sine || shapes[b] > LfoBank::randomHold ? LfoBank::sine : shapes[b];
        used[(size_t) shape] = true;
        isShape[(size_t) shape][b] = 1.0f;
    }

    const auto zero = hn::Zero (df);
    auto mask = [&] (int shape)
    { return hn::Ne (hn::LoadDup128 (df, isShape[(size_t) shape].data()), zero); };

    // Double values to one float value: the first half of the lanes from low, the second from high.
    auto toFloat = [&] (VD low, VD high)
    { return hn::Combine (df, hn::DemoteTo (dh, high), hn::DemoteTo (dh, low)); };

    const auto oneD = hn::Set (dd, 1.0), twoD = hn::Set (dd, 2.0);
    const auto oneF = hn::Set (df, 1.0f);
    alignas (64) float padded[HWY_MAX_BYTES / sizeof (float)];

    for (int row = 0; row < n; row += rowsPerValue)
    {
        const auto low = hn::LoadU (dd, phases + (size_t) row * numBands);
        const auto high = hn::LoadU (dd, phases + (size_t) row * numBands + lanes / 2);
        VF v = zero;

        if (used[LfoBank::sine])
        {
            const auto twoPi = hn::Set (dd, 6.283185307179586);
            v = hn::IfThenElse (mask (LfoBank::sine), hn::Sin (df, toFloat (hn::Mul (low, twoPi), hn::Mul (high, twoPi))), v);
        }

        if (used[LfoBank::triangle])
        {
            const auto magnitude = hn::Abs (hn::Sub (toFloat (low, high), hn::Set (df, 0.5f)));
            v = hn::IfThenElse (mask (LfoBank::triangle), hn::Sub (oneF, hn::Mul (hn::Set (df, 4.0f), magnitude)), v);
        }

        // p < 0.5 is decided in double precision.
        if (used[LfoBank::square])
        {
            const auto half = hn::Set (dd, 0.5);
            const auto sign = [&] (VD p)
            { return hn::IfThenElse (hn::Lt (p, half), oneD, hn::Neg (oneD)); };
            v = hn::IfThenElse (mask (LfoBank::square), toFloat (sign (low), sign (high)), v);
        }

        if (used[LfoBank::sawUp])
            v = hn::IfThenElse (mask (LfoBank::sawUp), toFloat (hn::Sub (hn::Mul (twoD, low), oneD), hn::Sub (hn::Mul (twoD, high), oneD)), v);

        if (used[LfoBank::sawDown])
            v = hn::IfThenElse (mask (LfoBank::sawDown), toFloat (hn::Sub (oneD, hn::Mul (twoD, low)), hn::Sub (oneD, hn::Mul (twoD, high))), v);

        if (used[LfoBank::randomHold])
        {
            // k = floor (16 p); h = (20077 k + 12345) mod 65536, exact in double precision.
            const auto step = [&] (VD p)
            {
                const auto x = hn::Add (hn::Mul (hn::Floor (hn::Mul (p, hn::Set (dd, 16.0))), hn::Set (dd, 20077.0)), hn::Set (dd, 12345.0));
                return hn::Sub (x, hn::Mul (hn::Floor (hn::Mul (x, hn::Set (dd, 1.0 / 65536.0))), hn::Set (dd, 65536.0)));
            };
            const auto h = toFloat (step (low), step (high));
            v = hn::IfThenElse (mask (LfoBank::randomHold), hn::Sub (hn::Div (h, hn::Set (df, 32767.5f)), oneF), v);
        }

        if (row + rowsPerValue <= n)
        {
            hn::StoreU (v, df, values[row].data());
        }
        else
        {
            hn::StoreU (v, df, padded);
            std::copy (padded, padded + (n - row) * numBands, values[row].data());
        }
    }
}

/** The phases of one chunk, sample by sample (each depends on the one before), then the shapes.
    The four bands' phases fill one value of doubles where the target has four lanes of them. */
static void lfoChunk (const LfoBank::Chunk& chunk)
{
    const hn::CappedTag<double, numBands> d;
    using V = hn::Vec<decltype (d)>;
    constexpr size_t lanes = hn::MaxLanes (d), parts = numBands / lanes;

    // One row of four phases per sample, padded (with zeros) for the widest value the shapes read.
    alignas (64) double phases[(LfoBank::chunkSize + 16) * numBands];
    std::fill (phases + chunk.n * numBands, phases + (chunk.n + 16) * numBands, 0.0);

    const auto one = hn::Set (d, 1.0);
    // The comparison and the subtraction both start from p: the phase's chain per sample is short.
    const auto wrapOnce = [&] (V p)
    { return hn::IfThenElse (hn::Ge (p, one), hn::Sub (p, one), p); };
    const auto wrapAnywhere = [&] (V p)
    { return hn::Sub (p, hn::Floor (p)); };

    bool simpleWraps = true;

    for (const auto increment : chunk.increments)
        simpleWraps = simpleWraps && increment >= 0.0 && increment < 1.0;

    V increment[parts], phase[parts];

    for (size_t part = 0; part < parts; ++part)
    {
        increment[part] = hn::LoadU (d, chunk.increments.data() + part * lanes);
        phase[part] = hn::LoadU (d, chunk.phases.data() + part * lanes);
    }

    // Locals, so that the stores of the phases cannot be taken to overwrite them.
    auto offsetsSeen = chunk.offsetsSeen;
    auto turns = chunk.offsetTurns;
    const auto sources = chunk.settings.phaseOffsets;

    for (int i = 0; i < chunk.n; ++i)
    {
        // offset / 360 in double, divided again only when an offset moved: the same value, cheaper.
        const std::array<float, numBands> degrees { sources[0]->load (std::memory_order_relaxed),
                                                    sources[1]->load (std::memory_order_relaxed),
                                                    sources[2]->load (std::memory_order_relaxed),
                                                    sources[3]->load (std::memory_order_relaxed) };

        if (degrees != offsetsSeen) [[unlikely]]
        {
            for (size_t b = 0; b < numBands; ++b)
                if (degrees[b] != offsetsSeen[b])
                    turns[b] = (double) degrees[b] / 360.0;

            offsetsSeen = degrees;
        }

        auto* row = phases + (size_t) i * numBands;

        for (size_t part = 0; part < parts; ++part)
        {
            const auto offset = hn::LoadU (d, turns.data() + part * lanes);

            // With increments below a cycle per sample and offsets of at most a cycle, every wrap
            // is a comparison; a host tempo far outside any musical range takes the general wrap.
            if (simpleWraps)
            {
                hn::StoreU (wrapOnce (hn::Add (phase[part], offset)), d, row + part * lanes);
                phase[part] = wrapOnce (hn::Add (phase[part], increment[part]));
            }
            else
            {
                hn::StoreU (wrapAnywhere (hn::Add (phase[part], offset)), d, row + part * lanes);
                phase[part] = wrapAnywhere (hn::Add (phase[part], increment[part]));
            }
        }
    }

    for (size_t part = 0; part < parts; ++part)
        hn::StoreU (phase[part], d, chunk.phases.data() + part * lanes);

    chunk.offsetsSeen = offsetsSeen;
    chunk.offsetTurns = turns;

    lfoShapes (phases, chunk.settings.shapes, chunk.n, chunk.values);
}
} // namespace ostra::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
    #include "SimdDispatch.h"

namespace ostra
{
static_assert (numBands == 4, "the four bands are the four lanes of one value");
static_assert (std::size (params::shapeItems) == LfoBank::randomHold + 1, "a shape for each item of the list");

HWY_EXPORT (lfoChunk);
HWY_EXPORT (lfoShapes);

double LfoBank::rate (bool synced, float division, float freeRateHz, double tempoBpm) noexcept
{
    if (! synced)
        return (double) freeRateHz;

    const auto& beats = params::divisionBeats;
    const auto index = std::clamp (std::lround (division), 0L, (long) beats.size() - 1);
    return tempoBpm / 60.0 / beats[(size_t) index];
}

LfoBank::LfoBank() noexcept
{
    useTarget (simd::preferredTarget());
}

void LfoBank::prepare (const juce::dsp::ProcessSpec& setup) noexcept
{
    sampleRate = setup.sampleRate;
    reset();
    useTarget (simd::preferredTarget());
}

void LfoBank::useTarget (simd::Target target) noexcept
{
    simdTarget = target;
    kernel = simd::pick (HWY_DISPATCH_TABLE (lfoChunk), target);
}

void LfoBank::reset() noexcept
{
    lastOffsets.fill (-1.0f);
}

void LfoBank::process (const Settings& settings, int n, BandSamples* values) noexcept
{
    std::array<double, numBands> increments {};

    for (size_t b = 0; b < increments.size(); ++b)
        increments[b] = settings.rates[b] / sampleRate;

    for (int start = 0; start < n; start += chunkSize)
        kernel ({ phases, lastOffsets, offsetTurns, increments, settings, std::min (chunkSize, n - start), values + start });
}

float LfoBank::shapeValue (int shape, double p) noexcept
{
    alignas (64) double phases[16 * numBands] = { p, p, p, p };
    BandSamples value;
    simd::pick (HWY_DISPATCH_TABLE (lfoShapes), simd::preferredTarget()) (phases, { shape, shape, shape, shape }, 1, &value);
    return value[0];
}
} // namespace ostra
#endif
