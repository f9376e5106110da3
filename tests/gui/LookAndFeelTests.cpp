/*
 * Checks the hardware-style look and feel by drawing its knob, toggle and selector into blank
 * images and reading back pixels. Knobs are drawn through a helper that passes a square of 200 px
 * by default and a fixed sweep from 1.2π to 2.8π, and pointAt turns an angle, measured clockwise
 * from straight up, into the pixel at a given radius. Handing the look and feel undecodable bytes
 * leaves it without a knob picture, which selects the vector knob; the toggle and selector tests
 * use that form too.
 */
#include "gui/HardwareLookAndFeel.h"
#include "gui/Palette.h"
#include "support/GuiHelpers.h"

#include <gtest/gtest.h>

namespace ostra::test
{
namespace
{
    const char notAPicture[] = "definitely not a PNG";
    const EmbeddedPicture brokenPicture { notAPicture, sizeof (notAPicture) };

    // The sweep is 1.6π, or 288°, so proportion 0.5 lands at 2π, pointing straight up.
    constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
    constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

    juce::Image drawKnob (HardwareLookAndFeel& lnf, float proportion, int size = 200)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        juce::Slider slider;
        lnf.drawRotarySlider (g, 0, 0, size, size, proportion, startAngle, endAngle, slider);
        return image;
    }

    float brightness (juce::Colour c) { return c.getPerceivedBrightness(); }

    juce::Point<int> pointAt (float cx, float cy, float radius, float angle)
    {
        // Angle 0 points up and grows clockwise, because screen y runs downward.
        return { juce::roundToInt (cx + radius * std::sin (angle)), juce::roundToInt (cy - radius * std::cos (angle)) };
    }
} // namespace

TEST (HardwareLookAndFeel, KnobPictureTurnsItsIndicatorToTheKnobAngle)
{
    HardwareLookAndFeel lnf;
    // The default constructor loads the knob picture.
    ASSERT_TRUE (lnf.hasKnobImage());

    // The picture is drawn at min (200, 200) - 8 = 192 pixels, centred on (100, 100).
    const auto radius = 0.5f * 192.0f;

    // The radius is 96 px, so both probes sit 0.45 · 96 ≈ 43 px from the centre.
    for (const auto proportion : { 0.0f, 0.5f, 1.0f, 0.3f })
    {
        const auto image = drawKnob (lnf, proportion);
        const auto angle = startAngle + proportion * (endAngle - startAngle);
        // A quarter turn from the indicator, at the same radius, must show the bright knob body
        // instead of the dark indicator.
        const auto onIndicator = pointAt (100.0f, 100.0f, 0.45f * radius, angle);
        const auto beside = pointAt (100.0f, 100.0f, 0.45f * radius, angle + juce::MathConstants<float>::halfPi);

        EXPECT_LT (brightness (image.getPixelAt (onIndicator.x, onIndicator.y)), 0.2f) << proportion;
        EXPECT_GT (brightness (image.getPixelAt (beside.x, beside.y)), 0.4f) << proportion;
    }

    // Outside the drawn square the knob leaves the image transparent.
    EXPECT_EQ (drawKnob (lnf, 0.5f).getPixelAt (1, 1).getAlpha(), 0);
}

TEST (HardwareLookAndFeel, FallsBackToTheVectorKnobWhenThePictureDoesNotDecode)
{
    HardwareLookAndFeel lnf (brokenPicture);
    EXPECT_FALSE (lnf.hasKnobImage());

    // Inner area 190 x 190 centred on (100, 100), r = 0.46 * 190.
    const auto r = 0.46f * 190.0f;

    // r = 0.46 · 190 = 87.4 px, so both probes sit about 35 px from the centre.
    for (const auto proportion : { 0.0f, 0.5f, 1.0f })
    {
        const auto image = drawKnob (lnf, proportion);
        const auto angle = startAngle + proportion * (endAngle - startAngle);
        const auto onPointer = pointAt (100.0f, 100.0f, 0.4f * r, angle);
        const auto onFace = pointAt (100.0f, 100.0f, 0.4f * r, angle + juce::MathConstants<float>::halfPi);

        // The pointer is drawn in the accent colour; a quarter turn away only the face shows.
        EXPECT_LE (colourDistance (image.getPixelAt (onPointer.x, onPointer.y), accentColour), 8) << proportion;
        EXPECT_LE (colourDistance (image.getPixelAt (onFace.x, onFace.y), juce::Colour (0xff090c0b)), 2) << proportion;
    }
}

TEST (HardwareLookAndFeel, TogglesLightUpInTheAccentColour)
{
    HardwareLookAndFeel lnf (brokenPicture);

    struct Case
    {
        bool on, highlighted, down;
        juce::uint32 face;
    };

    // Lit buttons darken only when pressed, and unlit ones brighten only when hovered.
    const Case cases[] = {
        { true, false, false, 0xffff8a2a },
        { true, true, false, 0xffff8a2a }, // a lit button ignores the mouse-over
        { true, false, true, 0xffd47323 },
        { false, false, false, 0xff151a18 },
        { false, true, false, 0xff29312e },
        { false, true, true, 0xff29312e }, // an unlit button ignores the press
        { false, false, true, 0xff151a18 },
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton button ("SYNC");
        button.setSize (147, 35);
        button.setToggleState (c.on, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 147, 35, true);
        juce::Graphics g (image);
        lnf.drawToggleButton (g, button, c.highlighted, c.down);

        // (6, 6) lies inside the face, inward from the transparent 1-pixel margin checked next.
        EXPECT_EQ (image.getPixelAt (6, 6).getARGB(), c.face) << c.on << c.highlighted << c.down;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // a 1-pixel margin
    }
}

TEST (HardwareLookAndFeel, SelectorArrowSitsSixPixelsFromTheRight)
{
    HardwareLookAndFeel lnf (brokenPicture);

    for (const auto width : { 120, 270 })
    {
        juce::ComboBox box;
        juce::Image image (juce::Image::ARGB, width, 40, true);
        juce::Graphics g (image);
        // Two widths show that the arrow keeps the same offset from the right edge.
        lnf.drawComboBox (g, width, 40, false, 0, 0, 0, 0, box);

        const juce::Colour face (0xff101614);
        EXPECT_LE (colourDistance (image.getPixelAt (width - 10, 18), accentColour), 4) << width; // inside the triangle
        EXPECT_EQ (image.getPixelAt (width - 16, 20), face); // left of it
        EXPECT_EQ (image.getPixelAt (width - 4, 20), face); // right of it
        // In a 40 px box, 42 % is y 16.8 and 65 % is y 26, so y 14 and y 28 fall outside the
        // arrow's rows while y 18 falls inside.
        EXPECT_EQ (image.getPixelAt (width - 10, 14), face); // above 42 %
        EXPECT_EQ (image.getPixelAt (width - 10, 28), face); // below 65 %
    }
}
} // namespace ostra::test
