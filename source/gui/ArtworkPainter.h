#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's pictures, drawn pixel by pixel from a fixed seed so that they come out the same
    on every run: the two compiled in (resources/, written by tools/artwork/ArtworkGenerator), the
    application icon drawn from them, and the background at any size the editor is shown at. */
namespace ostra::artwork
{
/** The knob: 1254 x 1254 ARGB, transparent around, indicator pointing straight up. */
juce::Image drawKnob();

/** The panel plate: 1402 x 1122 RGB, dark powder coat with a soft light fall-off. */
juce::Image drawBackground();

/** The part of the panel plate that the editor shows (from (220, 100), 1100 x 900 pixels of
    drawBackground's picture) drawn at width x height pixels, RGB: the same light and coat
    everywhere, its sparkle at the target's own pixels, so a zoomed editor gets a sharp plate
    rather than an enlarged one. Rows are shared out among the processor's cores. */
juce::Image drawBackgroundView (int width, int height);

/** The application icon, 512 x 512 ARGB: the panel's coat on a rounded square, four band arcs in
    the band colours and the knob in the middle, drawn from the two pictures above. */
juce::Image drawIcon (const juce::Image& knob, const juce::Image& background);
} // namespace ostra::artwork
