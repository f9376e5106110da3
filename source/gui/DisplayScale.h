#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ostra
{
/** Frequencies as the display, ostra's plots and its messages place and write them. */
namespace frequency
{
    /** Where hz lies on a log axis from low (0) to high (1); not clamped. */
    template <typename Value>
    Value logPosition (Value hz, Value low, Value high) noexcept
    {
        return std::log (hz / low) / std::log (high / low);
    }

    /** The frequency at t (0 at low, 1 at high) on that axis. */
    template <typename Value>
    Value atLogPosition (Value t, Value low, Value high) noexcept
    {
        return low * std::pow (high / low, t);
    }

    /** Hertz below 1 kHz, as a whole number when it is one ("170", "229.5"); kilohertz from there
        with `decimals` places ("1.0k", "2.50k"), or at most that many without trailing zeros when
        `trimmed` ("1k", "1.5k"). No unit beyond the k. */
    juce::String text (double hz, int decimals, bool trimmed);
} // namespace frequency

/** Where things lie on a crossover display of a given size. The plot is the bounds less 18 pixels
    left and right and 14 top and bottom; frequencies run on a log axis from 40 Hz at its left edge to
    20 kHz at its right; the trace runs from 0 dBFS, 36 pixels below the plot top, to -90 dBFS, 18
    pixels above its bottom; the band regions start 8 pixels below the plot top and end 20 above
    its bottom. */
class DisplayScale
{
public:
    static constexpr float marginX = 18.0f;
    static constexpr float marginY = 14.0f;
    static constexpr float lowestFrequency = 40.0f;
    static constexpr float highestFrequency = 20000.0f;
    static constexpr float floorDecibels = -90.0f;
    static constexpr float traceTopInset = 36.0f;
    static constexpr float traceBottomInset = 18.0f;
    static constexpr float regionTopInset = 8.0f;
    static constexpr float regionBottomInset = 20.0f;

    DisplayScale (int width, int height) noexcept;

    /** The plot area; empty when the display is narrower than 36 or lower than 28 pixels. */
    juce::Rectangle<float> plot() const noexcept { return plotArea; }

    /** x = 18 + ln (f / 40) / ln (500) * plot width; not clamped. */
    float frequencyToX (float frequency) const noexcept;

    /** f = 40 * 500^t with t = (x - 18) / plot width limited to 0..1: always 40 Hz..20 kHz. */
    float xToFrequency (float x) const noexcept;

    /** y of a level in dBFS on the trace, limited to the 0..-90 dBFS span. */
    float levelToY (float decibels) const noexcept;

    /** y of a linear magnitude (1 = 0 dBFS), anything at or below -90 dBFS on the floor. */
    float magnitudeToY (float magnitude) const noexcept;

    float regionTop() const noexcept { return plotArea.getY() + regionTopInset; }
    float regionHeight() const noexcept { return plotArea.getHeight() - regionTopInset - regionBottomInset; }
    float regionMiddle() const noexcept { return regionTop() + regionHeight() / 2.0f; }

private:
    juce::Rectangle<float> plotArea;
};
} // namespace ostra
