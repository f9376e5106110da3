#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ostra::artwork
{
/** The knob: 1254 x 1254 ARGB, transparent around, indicator pointing straight up. */
juce::Image drawKnob();

/** The panel plate: 1402 x 1122 RGB, dark powder coat with a soft light fall-off. */
juce::Image drawBackground();

/** The application icon, 512 x 512 ARGB: the panel's coat on a rounded square, four band arcs in
    the band colours and the knob in the middle, drawn from the two pictures above. */
juce::Image drawIcon (const juce::Image& knob, const juce::Image& background);

/** Writes the image as PNG through a temporary file beside the target; false on failure. */
bool writePng (const juce::Image& image, const juce::File& target);
} // namespace ostra::artwork
