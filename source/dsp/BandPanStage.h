#pragma once

#include "../params/ParameterTable.h"
#include "Simd.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace ostra
{
/** Places the four bands in the stereo field, the bands in four lanes: per band and sample
    pos = clamp (v depth + pan, -1, 1), mid = (L + R) / 2, side = w (L - R) / 2, theta = (pos + 1) pi / 4,
    left = sqrt2 cos (theta) (mid + side), right = sqrt2 sin (theta) (mid - side); the active bands are
    summed into the wet pair. Also measures each band's energy, sum of (left^2 + right^2) / 2. */
class BandPanStage
{
public:
    using BandSamples = std::array<float, numBands>;

    /** What the four bands do for one block. */
    struct Settings
    {
        std::array<float, numBands> pans {}; ///< -1..1
        std::array<float, numBands> depths {}; ///< 0..1
        std::array<float, numBands> widths {}; ///< 0..2
        std::array<bool, numBands> active {}; ///< reaches the wet sum
        bool lowMono = false; ///< band 1 mono (width 0) and centred (position 0), whatever its LFO
    };

    /** The settings taken straight from band parameters; active and lowMono are worked out from
        bypass, solo and the mono lock by the processor. */
    static constexpr std::array<BandSetting<Settings, float>, 3> fromParameters { {
        { params::pan, &Settings::pans },
        { params::depth, &Settings::depths },
        { params::width, &Settings::widths },
    } };

    /** Nothing depends on the sample rate; clears the energy sums. */
    void prepare (const juce::dsp::ProcessSpec& setup) noexcept;

    /** Clears the energy sums (the start of a block); the last positions stay. */
    void reset() noexcept { energies = {}; }

    /** Places n samples: wet[i] = (left, right) sums of the active bands; the energy sums grow. */
    void process (const Settings& settings,
                  int n,
                  const BandSamples* lfoValues,
                  const BandSamples* bandsLeft,
                  const BandSamples* bandsRight,
                  std::array<float, 2>* wet) noexcept;

    /** Each band's energy since the last reset. */
    const std::array<double, numBands>& energy() const noexcept { return energies; }

    /** Each band's position at the last sample placed. */
    const BandSamples& positions() const noexcept { return lastPositions; }

    /** Runs with this target's code from now on (prepare picks simd::preferredTarget). */
    void useTarget (simd::Target target) noexcept;

    /** The target the stage runs with. */
    simd::Target target() const noexcept { return simdTarget; }

    /** What one call of the kernel works on: n samples, the energy sums to add to, the last positions. */
    struct Chunk
    {
        const Settings& settings;
        int n;
        const BandSamples* lfoValues;
        const BandSamples* bandsLeft;
        const BandSamples* bandsRight;
        std::array<float, 2>* wet;
        std::array<double, numBands>& energies;
        BandSamples& lastPositions;
    };

    using Kernel = void (*) (const Chunk& chunk);

    /** sqrt2 cos ((pos + 1) pi/4) and sqrt2 sin ((pos + 1) pi/4) for pos in [-1, 1], as the stage computes them. */
    static std::pair<float, float> balanceGains (float pos) noexcept;

    /** Picks the vector target (simd::preferredTarget), as prepare does. */
    BandPanStage() noexcept;

private:
    std::array<double, numBands> energies {};
    BandSamples lastPositions {};
    simd::Target simdTarget = 0;
    Kernel kernel = nullptr;
};
} // namespace ostra
