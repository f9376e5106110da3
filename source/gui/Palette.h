#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace ostra
{
/** Near-black ink: lit toggle text, header lettering, the CREDITS button face. */
inline const juce::Colour inkColour { 0xff080d0c };

/** Pale cyan text on dark surfaces. */
inline const juce::Colour lightTextColour { 0xffa9d9df };

/** Orange accent: value texts, lit toggles, selector arrows, crossover lines. */
inline const juce::Colour accentColour { 0xffff8a2a };

/** One colour per band, band 1 (lowest) first. */
inline const std::array<juce::Colour, 4> bandColours { juce::Colour (0xffb6c7b2), juce::Colour (0xff7fb4c5), juce::Colour (0xffd3ae67), juce::Colour (0xffc87864) };
} // namespace ostra
