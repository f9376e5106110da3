#include "DisplayScale.h"

namespace ostra
{
DisplayScale::DisplayScale (int width, int height) noexcept
    : plotArea (marginX, marginY, (float) std::max (width - 2 * (int) marginX, 0), (float) std::max (height - 2 * (int) marginY, 0))
{
}

float DisplayScale::frequencyToX (float frequency) const noexcept
{
    return marginX + std::log (frequency / lowestFrequency) / std::log (highestFrequency / lowestFrequency) * plotArea.getWidth();
}

float DisplayScale::xToFrequency (float x) const noexcept
{
    const auto width = plotArea.getWidth();
    const auto t = width > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - marginX) / width) : 0.0f;
    return lowestFrequency * std::pow (highestFrequency / lowestFrequency, t);
}

float DisplayScale::levelToY (float decibels) const noexcept
{
    const auto traceHeight = plotArea.getHeight() - traceTopInset - traceBottomInset;
    return plotArea.getBottom() - traceBottomInset - traceHeight * juce::jlimit (0.0f, 1.0f, (decibels - floorDecibels) / -floorDecibels);
}

float DisplayScale::magnitudeToY (float magnitude) const noexcept
{
    return levelToY (magnitude > 0.0f ? std::max (floorDecibels, 20.0f * std::log10 (magnitude)) : floorDecibels);
}
} // namespace ostra
