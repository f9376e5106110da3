#pragma once

#include "../params/ParameterTable.h"
#include "Simd.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace ostra
{
/** The four bands' LFOs: a running phase per band in cycles and six shapes, each value in [-1, 1].
    The phases start at 0 when the bank is constructed and are never reset: not by prepare, not by
    reset, not by any change of rate, shape or offset. */
class LfoBank
{
public:
    using BandSamples = std::array<float, numBands>;

    enum Shape
    {
        sine,
        triangle,
        square,
        sawUp,
        sawDown,
        randomHold
    };

    /** What the four LFOs do for one block. */
    struct Settings
    {
        std::array<double, numBands> rates {}; ///< cycles per second
        std::array<int, numBands> shapes {}; ///< Shape; any other index behaves as Sine
        std::array<const std::atomic<float>*, numBands> phaseOffsets {}; ///< degrees, read at every sample
    };

    /** The settings taken straight from band parameters; the rates are worked out from sync,
        division, rate and tempo, and the offsets are the phase parameters' own atomics. */
    static constexpr std::array<BandSetting<Settings, int>, 1> fromParameters { {
        { params::shape, &Settings::shapes },
    } };

    /** Cycles per second: tempo / 60 / beats[division] when synced (division limited to 0..11),
        else the free rate in Hz. */
    static double rate (bool synced, float division, float freeRateHz, double tempoBpm) noexcept;

    /** Picks the vector target (simd::preferredTarget), as prepare does. */
    LfoBank() noexcept;

    /** Sets the sample rate the rates are divided by; the phases carry on. */
    void prepare (const juce::dsp::ProcessSpec& setup) noexcept;

    /** Forgets the cached phase offsets; the phases carry on (they never reset). */
    void reset() noexcept;

    /** n samples of the four bands' values: values[i][b] = shape_b (frac (phase_b + offset_b / 360)),
        offset_b read at every sample; after each sample phase_b = frac (phase_b + rate_b / sample rate). */
    void process (const Settings& settings, int n, BandSamples* values) noexcept;

    /** The value of a shape at phase p in [0, 1), exactly as process computes it:
        Sine sin (2 pi p); Triangle 1 - 4 |p - 1/2|; Square 1 for p < 1/2, else -1; Saw Up 2p - 1;
        Saw Down 1 - 2p; Random Hold h / 32767.5 - 1 with h = (20077 floor (16 p) + 12345) mod 65536. */
    static float shapeValue (int shape, double p) noexcept;

    /** The running phase of a band (0..3) in cycles, in [0, 1). */
    double phase (int band) const noexcept { return phases[(size_t) band]; }

    /** Runs with this target's code from now on (prepare picks simd::preferredTarget). */
    void useTarget (simd::Target target) noexcept;

    /** The target the LFOs run with. */
    simd::Target target() const noexcept { return simdTarget; }

    /** What one call of the kernel works on: the bank's running state and one chunk's settings. */
    struct Chunk
    {
        std::array<double, numBands>& phases;
        std::array<float, numBands>& offsetsSeen; ///< degrees as last read
        std::array<double, numBands>& offsetTurns; ///< those degrees / 360
        const std::array<double, numBands>& increments; ///< cycles per sample
        const Settings& settings;
        int n;
        BandSamples* values;
    };

    using Kernel = void (*) (const Chunk& chunk);

    /** The most samples one kernel call takes. */
    static constexpr int chunkSize = 64;

private:
    double sampleRate = 48000.0;
    std::array<double, numBands> phases {};
    std::array<float, numBands> lastOffsets { -1.0f, -1.0f, -1.0f, -1.0f };
    std::array<double, numBands> offsetTurns {};
    simd::Target simdTarget = 0;
    Kernel kernel = nullptr;
};
} // namespace ostra
