#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace ostra
{
/** The four bands' LFOs: running phases in cycles, never reset once constructed, and the six
    shapes. Each value lies in [-1, 1]. */
class MotionLfo
{
public:
    enum Shape
    {
        sine,
        triangle,
        square,
        sawUp,
        sawDown,
        randomHold
    };

    /** Cycles per second: tempo / 60 / beats[division] when synced (division limited to 0..11),
        else the free rate in Hz. */
    static double rate (bool synced, float division, float freeRateHz, double tempoBpm) noexcept;

    /** Shape value at phase p in [0, 1); an unknown shape index behaves as Sine. */
    static float shapeValue (int shape, double p) noexcept
    {
        switch (shape)
        {
            case triangle:
                return 1.0f - 4.0f * std::abs ((float) p - 0.5f);
            case square:
                return p < 0.5 ? 1.0f : -1.0f;
            case sawUp:
                return (float) (2.0 * p - 1.0);
            case sawDown:
                return (float) (1.0 - 2.0 * p);
            case randomHold:
                return randomHoldValue ((int) std::floor (16.0 * p));
            case sine:
            default:
                return std::sin ((float) (p * 6.283185307179586));
        }
    }

    /** Step k (0..15) of the held pattern: h = (20077 k + 12345) mod 65536, v = h / 32767.5 - 1. */
    static float randomHoldValue (int step) noexcept
    {
        const auto h = (20077u * (uint32_t) step + 12345u) % 65536u;
        return (float) h / 32767.5f - 1.0f;
    }

    /** p - floor (p), by a comparison where that gives the same result (0 <= p < 2). */
    static double wrap (double p) noexcept
    {
        if (p >= 0.0 && p < 2.0)
            return p >= 1.0 ? p - 1.0 : p;

        return p - std::floor (p);
    }

    /** p = frac (phase + offset / 360). */
    static double offsetPhase (double phase, float offsetDegrees) noexcept
    {
        return wrap (phase + (double) offsetDegrees / 360.0);
    }

    /** Value of band b at its current phase, shifted by the offset in degrees. */
    float value (size_t band, int shape, float offsetDegrees) const noexcept
    {
        return shapeValue (shape, offsetPhase (phases[band], offsetDegrees));
    }

    /** phase = frac (phase + increment), increment = rate / sample rate in cycles per sample. */
    void advance (size_t band, double increment) noexcept
    {
        phases[band] = wrap (phases[band] + increment);
    }

    /** Running phase of each band in cycles, in [0, 1). */
    std::array<double, 4> phases {};
};
} // namespace ostra
