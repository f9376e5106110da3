#pragma once

#include "../live/LiveFeed.h"
#include "BandPanStage.h"
#include "BandSplitter.h"
#include "DryWetOutput.h"
#include "LfoBank.h"

namespace ostra
{
/** The audio path: split into four bands -> each band's LFO -> width and balance, the active bands
    summed -> mix with the dry input and output gain; then the live feed is published. It works in
    chunks of up to 64 samples, each stage over the whole chunk in turn, so every pass has short
    chains of work per sample that the processor can overlap. */
class MotionEngine
{
public:
    static constexpr int chunkSize = 64;

    /** What the block's parameters ask of the stages (values read once per block, the phase
        offsets at every sample). */
    struct Settings
    {
        LfoBank::Settings lfo;
        BandPanStage::Settings bands;
    };

    /** Prepares every stage: filters cleared, crossovers, mix and gain started at these values
        unramped; the LFO phases carry on. */
    void prepare (const juce::dsp::ProcessSpec& setup, const BandSplitter::Cutoffs& crossovers, float mix, float gain) noexcept;

    /** Clears the filters and the band energies; crossovers, mix, gain and LFO phases carry on. */
    void reset() noexcept;

    /** New targets: crossovers glide over 35 ms, mix (0..1) and linear gain over 20 ms. */
    void setTargets (const BandSplitter::Cutoffs& crossovers, float mix, float gain) noexcept;

    /** Processes n samples in place and publishes the band levels, positions and output frames. */
    void process (float* left, float* right, int n, const Settings& settings, LiveFeed& feed) noexcept;

    /** Runs every stage with this target's code from now on (prepare picks simd::preferredTarget). */
    void useTarget (simd::Target target) noexcept;

    /** The target the stages run with. */
    simd::Target target() const noexcept { return bandSplitter.target(); }

    const BandSplitter& splitter() const noexcept { return bandSplitter; }
    const LfoBank& lfo() const noexcept { return lfoBank; }

private:
    BandSplitter bandSplitter;
    LfoBank lfoBank;
    BandPanStage bandPan;
    DryWetOutput dryWet;
};
} // namespace ostra
