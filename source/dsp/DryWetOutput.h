#pragma once

#include "Simd.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace ostra
{
/** Blends the wet sum with the dry input and applies the output gain, per channel:
    out = ((wet - dry) mix + dry) gain, with mix (0..1) and the linear gain each on a 20 ms linear ramp. */
class DryWetOutput
{
public:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    static constexpr double rampSeconds = 0.02;

    /** Picks the vector target (simd::preferredTarget), as prepare does. */
    DryWetOutput() noexcept;

    /** Sets the ramp length and starts mix and gain at these values, unramped. */
    void prepare (const juce::dsp::ProcessSpec& setup, float mix, float gain) noexcept;

    /** Ends any ramp at its target. */
    void reset() noexcept;

    /** New targets: each glides there over 20 ms from where it is. */
    void setTargets (float mix, float gain) noexcept;

    /** n samples in place: left and right hold the dry input and receive the output. */
    void process (float* left, float* right, const std::array<float, 2>* wet, int n) noexcept;

    /** Runs with this target's code from now on (prepare picks simd::preferredTarget). */
    void useTarget (simd::Target target) noexcept;

    /** The target the stage runs with. */
    simd::Target target() const noexcept { return simdTarget; }

    /** n samples in place with mixes[i] and gains[i] (mixes[0] and gains[0] throughout unless ramping). */
    using Kernel = void (*) (float* left, float* right, const std::array<float, 2>* wet, int n, const float* mixes, const float* gains, bool ramping);

private:
    static constexpr int chunkSize = 64;

    Smoother mix, gain;
    simd::Target simdTarget = 0;
    Kernel kernel = nullptr;
};
} // namespace ostra
