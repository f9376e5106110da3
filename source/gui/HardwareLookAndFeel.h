#pragma once

#include "Artwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra
{
/** The editor's look: knobs from the turning knob picture (or drawn from vectors when it is
    missing), flat toggles that light up in the accent colour, dark selectors and menus; the
    control with the keyboard focus has a mark in the accent colour around it. */
class HardwareLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    /** Decodes the knob picture and sets the palette's colours. */
    explicit HardwareLookAndFeel (const EmbeddedPicture& knobPicture = Artwork::embedded().knob);
    ~HardwareLookAndFeel() override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The TextButtons' face as LookAndFeel_V4 draws it, with the focus mark when focused. */
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** True when the knob picture decoded. */
    bool hasKnobImage() const { return knobImage.isValid(); }

private:
    juce::Image knobImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardwareLookAndFeel)
};
} // namespace ostra
