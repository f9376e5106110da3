/*
 * Maps between the display's pixels and its frequencies and levels, and writes frequencies as
 * text. The plot rectangle, fixed when a DisplayScale is built, is its only state, and each
 * mapping reads that rectangle's width or height.
 */
#include "DisplayScale.h"

namespace ostra
{
juce::String frequency::text (double hz, int decimals, bool trimmed)
{
    const auto kilo = hz >= 1000.0;
    // From 1 kHz on the value is written in kilohertz with `decimals` places, so 2500 with 2 gives
    // "2.50"; below that, juce::String picks the places itself.
    auto written = kilo ? juce::String (hz / 1000.0, decimals) : juce::String (hz);

    // Only written values with a point lose zeros, so "100" keeps its own; "2.50" becomes "2.5",
    // and "1.00" becomes "1" once the bare point goes too.
    if (trimmed && written.containsChar ('.'))
        written = written.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return kilo ? written + "k" : written;
}

DisplayScale::DisplayScale (int width, int height) noexcept
    : plotArea (marginX, marginY, (float) std::max (width - 2 * (int) marginX, 0), (float) std::max (height - 2 * (int) marginY, 0))
{
}

float DisplayScale::frequencyToX (float frequency) const noexcept
{
    return marginX + frequency::logPosition (frequency, lowestFrequency, highestFrequency) * plotArea.getWidth();
}

float DisplayScale::xToFrequency (float x) const noexcept
{
    const auto width = plotArea.getWidth();
    // A zero-width plot maps every x to 40 Hz instead of dividing by zero.
    const auto t = width > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - marginX) / width) : 0.0f;
    return frequency::atLogPosition (t, lowestFrequency, highestFrequency);
}

float DisplayScale::levelToY (float decibels) const noexcept
{
    const auto traceHeight = plotArea.getHeight() - traceTopInset - traceBottomInset;
    // The level is taken as a fraction of the -90..0 span: -45 dB gives 0.5, halfway between the
    // trace's bottom and top.
    return plotArea.getBottom() - traceBottomInset - traceHeight * juce::jlimit (0.0f, 1.0f, (decibels - floorDecibels) / -floorDecibels);
}

float DisplayScale::magnitudeToY (float magnitude) const noexcept
{
    // Zero or negative magnitudes skip the log and land on the floor directly.
    return levelToY (magnitude > 0.0f ? std::max (floorDecibels, 20.0f * std::log10 (magnitude)) : floorDecibels);
}
} // namespace ostra
