/*
 * Draws the editor's controls in one style. The constructor decodes the knob picture once and maps
 * the palette onto JUCE's colour ids, and each draw override paints its control from that shared
 * palette. A rotary knob is either the picture rotated to the value's angle or, when the picture
 * did not decode, a knob built from ellipses, ticks and a pointer. Toggles, text buttons and
 * selectors get their faces here, and whichever has the keyboard focus also gets the mark from
 * drawFocusMark.
 */
#include "HardwareLookAndFeel.h"

#include "KeyboardAccess.h"
#include "Palette.h"

namespace ostra
{
HardwareLookAndFeel::HardwareLookAndFeel (const EmbeddedPicture& knobPicture)
    : knobImage (knobPicture.decode())
{
    // These ids cover the parts JUCE draws itself: the slider's value box, the selector's text and
    // frame, and the popup menu a selector opens.
    setColour (juce::Slider::textBoxTextColourId, accentColour);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::textColourId, lightTextColour);
    setColour (juce::ComboBox::backgroundColourId, selectorBackgroundColour);
    setColour (juce::ComboBox::outlineColourId, selectorOutlineIdColour);
    setColour (juce::PopupMenu::backgroundColourId, popupMenuColour);
    setColour (juce::PopupMenu::textColourId, lightTextColour);
}

HardwareLookAndFeel::~HardwareLookAndFeel() = default;

void HardwareLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // sliderPos runs from 0 to 1 along the arc. For example, a start of -2.4 rad, an end of 2.4
    // rad and a sliderPos of 0.5 give an angle of 0, which points straight up.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    if (slider.hasKeyboardFocus (false))
    {
        // The ring is drawn before the knob, so only the part outside the knob shows. Its diameter
        // is the shorter side less one pixel.
        const auto d = (float) std::min (width, height) - 1.0f;
        g.setColour (accentColour);
        g.drawEllipse ((float) x + ((float) width - d) * 0.5f, (float) y + ((float) height - d) * 0.5f, d, d, 2.0f);
    }

    if (knobImage.isValid())
    {
        // The picture is 8 pixels smaller than the shorter side, which leaves 4 pixels on each
        // side for the focus ring. For example, an 80x90 area gives a 72-pixel square at x + 4.
        const auto size = (float) (std::min (width, height) - 8);
        const auto left = (float) x + (float) width * 0.5f - size * 0.5f;
        const auto top = (float) y + (float) height * 0.5f - size * 0.5f;

        // The saved state undoes the rotation at the end of the scope, so later drawing into g is
        // not turned.
        juce::Graphics::ScopedSaveState saved (g);
        // The rotation is about the picture's centre, so it turns in place.
        g.addTransform (juce::AffineTransform::rotation (angle, left + size * 0.5f, top + size * 0.5f));
        g.drawImageWithin (knobImage, (int) left, (int) top, (int) size, (int) size, juce::RectanglePlacement::centred, false);
        return;
    }

    // The fallback knob shrinks the bounds by 5 pixels on each side and takes 46 % of the shorter
    // remaining side as its radius. For example, 80x90 becomes 70x80, giving r = 32.2.
    const auto inner = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height).reduced (5.0f);
    const auto cx = inner.getCentreX(), cy = inner.getCentreY();
    const auto r = 0.46f * std::min (inner.getWidth(), inner.getHeight());

    g.setColour (knobShadowColour);
    // The shadow sits 2 pixels right of the body and 4 pixels below it.
    g.fillEllipse (cx - r + 2.0f, cy - r + 4.0f, 2.0f * r, 2.0f * r);

    g.setGradientFill (juce::ColourGradient (knobBodyTopColour, cx, cy - r, knobBodyBottomColour, cx, cy + r, false));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (knobFaceColour);
    g.fillEllipse (cx - 0.78f * r, cy - 0.78f * r, 1.56f * r, 1.56f * r);

    g.setColour (knobTickColour);
    // There are 18 ticks, one every 20 degrees, running from 82 % of the radius out to the rim.
    // Angle 0 is up, because x takes the sine and y takes minus the cosine.
    for (int i = 0; i < 18; ++i)
    {
        const auto a = (float) i * juce::MathConstants<float>::twoPi / 18.0f;
        g.drawLine (cx + 0.82f * r * std::sin (a), cy - 0.82f * r * std::cos (a), cx + r * std::sin (a), cy - r * std::cos (a), 1.0f);
    }

    g.setColour (accentColour);
    // The pointer uses the same angle convention as the picture's rotation and reaches 62 % of the
    // radius.
    g.drawLine (cx, cy, cx + 0.62f * r * std::sin (angle), cy - 0.62f * r * std::cos (angle), 2.2f);

    g.setColour (knobRimColour);
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.0f);
}

void HardwareLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto r = button.getLocalBounds().toFloat().reduced (1.0f);
    const auto on = button.getToggleState();

    // A lit toggle shows the accent colour, darkened by 0.2 while pressed. An unlit one changes
    // only under the mouse, not when pressed.
    const auto face = on ? accentColour.darker (shouldDrawButtonAsDown ? 0.2f : 0.0f)
                         : (shouldDrawButtonAsHighlighted ? toggleFaceHighlightColour : toggleFaceColour);
    g.setColour (face);
    g.fillRoundedRectangle (r, 2.0f);

    g.setColour (on ? toggleLitOutlineColour : toggleOutlineColour);
    g.drawRoundedRectangle (r, 2.0f, 1.0f);

    g.setColour (on ? inkColour : lightTextColour.withAlpha (0.8f));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);

    // The toggle state is passed as onAccent, so on a lit face the mark is drawn in dark ink and
    // stays visible.
    if (button.hasKeyboardFocus (false))
        drawFocusMark (g, button.getLocalBounds().toFloat(), on);
}

void HardwareLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The base face is drawn first, so the focus mark lands on top of it.
    LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (button.hasKeyboardFocus (false))
        drawFocusMark (g, button.getLocalBounds().toFloat());
}

void HardwareLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // The button-area arguments are ignored: the face fills the whole box and the arrow sits in
    // its rightmost 14 pixels.
    const auto w = (float) width, h = (float) height;

    g.setColour (selectorFaceColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.0f);

    g.setColour (selectorOutlineColour);
    // The half-pixel inset puts the 1-pixel outline on whole pixels. max keeps the size from going
    // negative in a box smaller than one pixel.
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 2.0f, 1.0f);

    juce::Path arrow;
    // The arrow is a downward triangle spanning 42 % to 65 % of the height, between 14 and 6
    // pixels from the right edge.
    arrow.addTriangle (w - 14.0f, 0.42f * h, w - 6.0f, 0.42f * h, w - 10.0f, 0.65f * h);
    g.setColour (accentColour);
    g.fillPath (arrow);

    if (box.hasKeyboardFocus (false))
        drawFocusMark (g, { w, h });
}
} // namespace ostra
