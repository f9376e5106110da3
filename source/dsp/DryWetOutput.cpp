/*
 * Mixes the wet band sum into the dry signal and applies output gain, in place, once per vector
 * target. process cuts a block into chunks of at most 64 samples and fills per-sample mix and gain
 * tables only while a smoother ramps. It then calls the kernel chosen by useTarget. The kernel and
 * the smoothers share no state beyond those tables, so prepare or the constructor must run before
 * process to set a kernel.
 */
#include "DryWetOutput.h"

// Compiled once per vector target (Highway's foreach_target includes this file again for each).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/DryWetOutput.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace ostra::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// Per sample: out = ((wet - dry) m + dry) g. Example: dry 0.2, wet 0.6, m 0.5, g 2 gives (0.2 +
// 0.2) 2 = 0.8.
static void mixOutput (float* left, float* right, const std::array<float, 2>* wet, int n, const float* mixes, const float* gains, bool ramping)
{
    const hn::ScalableTag<float> d;
    const auto lanes = (int) hn::Lanes (d);
    const auto* wetPairs = wet[0].data();
    int i = 0;

    for (; i + lanes <= n; i += lanes)
    {
        hn::Vec<decltype (d)> wetLeft, wetRight;
        // Splits the wet (left, right) pairs, starting at pair i, into one value per channel.
        hn::LoadInterleaved2 (d, wetPairs + 2 * i, wetLeft, wetRight);
        // Without a ramp only index 0 of each table was written, so it is broadcast; the later
        // indices are never read.
        const auto m = ramping ? hn::LoadU (d, mixes + i) : hn::Set (d, mixes[0]);
        const auto g = ramping ? hn::LoadU (d, gains + i) : hn::Set (d, gains[0]);
        const auto dryLeft = hn::LoadU (d, left + i), dryRight = hn::LoadU (d, right + i);
        hn::StoreU (hn::Mul (hn::Add (hn::Mul (hn::Sub (wetLeft, dryLeft), m), dryLeft), g), d, left + i);
        hn::StoreU (hn::Mul (hn::Add (hn::Mul (hn::Sub (wetRight, dryRight), m), dryRight), g), d, right + i);
    }

    // The same arithmetic, one sample at a time, for what does not fill a value.
    for (; i < n; ++i)
    {
        const auto m = mixes[ramping ? i : 0], g = gains[ramping ? i : 0];
        const auto dryLeft = left[i], dryRight = right[i];
        left[i] = ((wet[i][0] - dryLeft) * m + dryLeft) * g;
        right[i] = ((wet[i][1] - dryRight) * m + dryRight) * g;
    }
}
} // namespace ostra::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
    #include "SimdDispatch.h"

namespace ostra
{
HWY_EXPORT (mixOutput);

DryWetOutput::DryWetOutput() noexcept
{
    useTarget (simd::preferredTarget());
}

void DryWetOutput::prepare (const juce::dsp::ProcessSpec& setup, float mixValue, float gainValue) noexcept
{
    mix.reset (setup.sampleRate, rampSeconds);
    gain.reset (setup.sampleRate, rampSeconds);
    mix.setCurrentAndTargetValue (mixValue);
    gain.setCurrentAndTargetValue (gainValue);
    useTarget (simd::preferredTarget());
}

void DryWetOutput::useTarget (simd::Target target) noexcept
{
    simdTarget = target;
    kernel = simd::pick (HWY_DISPATCH_TABLE (mixOutput), target);
}

void DryWetOutput::reset() noexcept
{
    // Snaps each smoother to its target, so the next process call sees no ramp.
    mix.setCurrentAndTargetValue (mix.getTargetValue());
    gain.setCurrentAndTargetValue (gain.getTargetValue());
}

void DryWetOutput::setTargets (float mixValue, float gainValue) noexcept
{
    mix.setTargetValue (mixValue);
    gain.setTargetValue (gainValue);
}

void DryWetOutput::process (float* left, float* right, const std::array<float, 2>* wet, int n) noexcept
{
    for (int start = 0; start < n; start += chunkSize)
    {
        // Example: n = 100 gives chunks of 64 and 36.
        const auto count = std::min (chunkSize, n - start);
        std::array<float, chunkSize> mixes, gains;

        // The ramps advance sample by sample, as the smoothers count; steady values fill no table.
        const auto ramping = mix.isSmoothing() || gain.isSmoothing();

        // The smoothers advance once per sample only while ramping; a steady chunk takes a single
        // value.
        for (int i = 0; i < (ramping ? count : 1); ++i)
        {
            mixes[(size_t) i] = mix.getNextValue();
            gains[(size_t) i] = gain.getNextValue();
        }

        kernel (left + start, right + start, wet + start, count, mixes.data(), gains.data(), ramping);
    }
}
} // namespace ostra
#endif
