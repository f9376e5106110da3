#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace ostra
{
// Every colour the editor, its look-and-feel and ostra's plots draw with, named for what it
// paints.

/** Near-black ink: lit toggle text, header lettering, the CREDITS button face. */
inline const juce::Colour inkColour { 0xff080d0c };

/** Pale cyan text on dark surfaces. */
inline const juce::Colour lightTextColour { 0xffa9d9df };

/** Orange accent: value texts, lit toggles, selector arrows, crossover lines. */
inline const juce::Colour accentColour { 0xffff8a2a };

/** One colour per band, band 1 (lowest) first. */
inline const std::array<juce::Colour, 4> bandColours { juce::Colour (0xffb6c7b2), juce::Colour (0xff7fb4c5), juce::Colour (0xffd3ae67), juce::Colour (0xffc87864) };

// The plate (PluginEditor).

/** The plate where no background picture is drawn. */
inline const juce::Colour plateColour { 0xff424743 };

/** The thin light frame just inside the plate's edge. */
inline const juce::Colour plateFrameColour = juce::Colour (0xffffffff).withAlpha (0.24f);

/** Engraved lettering: the light edge below and right, then the cut itself. */
inline const juce::Colour engravingLightColour { 0xff999e95 };
inline const juce::Colour engravingColour { 0xff101410 };

/** The corner screws: head and rim with its slot. */
inline const juce::Colour screwHeadColour { 0xff161a18 };
inline const juce::Colour screwRimColour { 0xff858a84 };

/** The footer's translucent plate and its outline. */
inline const juce::Colour footerColour { 0xed121a17 };
inline const juce::Colour footerOutlineColour { 0xff72786f };

/** A band panel's translucent plate and its outline (BandPanel). */
inline const juce::Colour bandPanelColour { 0xee121a17 };
inline const juce::Colour bandPanelOutlineColour { 0xff59605a };

// The look-and-feel's controls (HardwareLookAndFeel).

/** A selector: JUCE's own background and outline ids, and the face and outline we draw. */
inline const juce::Colour selectorBackgroundColour { 0xff101715 };
inline const juce::Colour selectorOutlineIdColour { 0xff4a514d };
inline const juce::Colour selectorFaceColour { 0xff101614 };
inline const juce::Colour selectorOutlineColour { 0xff4e5954 };

/** A selector's open menu. */
inline const juce::Colour popupMenuColour { 0xff171d1b };

/** The knob drawn when its picture is missing: shadow, body from top to bottom, face, ticks and rim. */
inline const juce::Colour knobShadowColour { 0x77000000 };
inline const juce::Colour knobBodyTopColour { 0xff7d817d };
inline const juce::Colour knobBodyBottomColour { 0xff171b19 };
inline const juce::Colour knobFaceColour { 0xff090c0b };
inline const juce::Colour knobTickColour { 0xff393e3b };
inline const juce::Colour knobRimColour { 0xff929892 };

/** An unlit toggle's face (and under the mouse), and the outlines of an unlit and a lit one. */
inline const juce::Colour toggleFaceColour { 0xff151a18 };
inline const juce::Colour toggleFaceHighlightColour { 0xff29312e };
inline const juce::Colour toggleOutlineColour { 0xff59645f };
inline const juce::Colour toggleLitOutlineColour { 0xff25130a };

// The crossover display (CrossoverDisplay).

/** The display's face and rim. */
inline const juce::Colour displayFaceColour { 0xff070b0a };
inline const juce::Colour displayRimColour { 0xff56605b };

/** The frequency grid's lines and their labels. */
inline const juce::Colour displayGridColour { 0xff27302d };
inline const juce::Colour displayGridTextColour { 0xff78847e };

/** The notice's box over the plot: a selector's face, nearly opaque, and a selector's outline. */
inline const juce::Colour noticeColour = selectorFaceColour.withAlpha ((juce::uint8) 0xf0);
inline const juce::Colour noticeOutlineColour = selectorOutlineColour;

// ostra's plots (tools/ostra/Plot).

/** The plots' paper and grid lines (their texts are lightTextColour). */
inline const juce::Colour plotPaperColour { 0xff101817 };
inline const juce::Colour plotGridColour { 0xff2c3b3a };
} // namespace ostra
