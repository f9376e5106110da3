#include "BandPanStage.h"

namespace ostra
{
static_assert (numBands == 4, "the four bands are the four lanes of one value");

void BandPanStage::prepare (const juce::dsp::ProcessSpec&) noexcept
{
    reset();
}

template <typename Lanes>
void BandPanStage::process (const Settings& settings,
                            int n,
                            const BandSamples* lfoValues,
                            const BandSamples* bandsLeft,
                            const BandSamples* bandsRight,
                            std::array<float, 2>* wet) noexcept
{
    const auto depth = Lanes::load (settings.depths.data());
    const auto pan = Lanes::load (settings.pans.data());
    const auto& w = settings.widths;
    const auto width = Lanes::set (settings.lowMono ? 0.0f : w[0], w[1], w[2], w[3]);
    const auto keepPosition = Lanes::mask (! settings.lowMono, true, true, true);
    const auto& a = settings.active;
    const auto active = Lanes::mask (a[0], a[1], a[2], a[3]);

    auto energyLow = Lanes::load (energies.data());
    auto energyHigh = Lanes::load (energies.data() + 2);
    auto position = Lanes::load (lastPositions.data());
    const auto half = Lanes::splat (0.5f);
    const auto halfDouble = Lanes::splat (0.5);

    for (int i = 0; i < n; ++i)
    {
        auto pos = Lanes::load (lfoValues[i].data()) * depth + pan;
        pos = Lanes::min (Lanes::max (pos, Lanes::splat (-1.0f)), Lanes::splat (1.0f));
        pos = Lanes::keep (pos, keepPosition);
        position = pos;

        // sqrt2 cos ((pos + 1) pi/4) = cos u - sin u and sqrt2 sin ((pos + 1) pi/4) = cos u + sin u,
        // with u = pos pi/4 in [-pi/4, pi/4].
        typename Lanes::Float4 s, c;
        Lanes::sinCosQuarter (pos * Lanes::splat (0.7853982f), s, c);

        const auto l = Lanes::load (bandsLeft[i].data());
        const auto r = Lanes::load (bandsRight[i].data());
        const auto mid = (r + l) * half;
        const auto side = (l - r) * half * width;
        const auto outLeft = (c - s) * (side + mid);
        const auto outRight = (c + s) * (mid - side);

        wet[i] = { Lanes::sum (Lanes::keep (outLeft, active)), Lanes::sum (Lanes::keep (outRight, active)) };

        // Energy in double precision, measured before the active test: a bypassed band still shows.
        const auto l01 = Lanes::lowHalf (outLeft), l23 = Lanes::highHalf (outLeft);
        const auto r01 = Lanes::lowHalf (outRight), r23 = Lanes::highHalf (outRight);
        energyLow = energyLow + (l01 * l01 + r01 * r01) * halfDouble;
        energyHigh = energyHigh + (l23 * l23 + r23 * r23) * halfDouble;
    }

    Lanes::store (energies.data(), energyLow);
    Lanes::store (energies.data() + 2, energyHigh);
    Lanes::store (lastPositions.data(), position);
}

template void BandPanStage::process<lanes::Portable> (const Settings&, int, const BandSamples*, const BandSamples*, const BandSamples*, std::array<float, 2>*) noexcept;
#if OSTRA_LANES_SSE2
template void BandPanStage::process<lanes::Sse2> (const Settings&, int, const BandSamples*, const BandSamples*, const BandSamples*, std::array<float, 2>*) noexcept;
#endif
} // namespace ostra
