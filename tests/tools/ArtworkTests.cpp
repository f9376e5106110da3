#include "gui/Artwork.h"
#include "gui/ArtworkPainter.h"

#include <gtest/gtest.h>

namespace ostra::test
{
namespace
{
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    return false;

        return true;
    }

    /** The picture as it reads back from a PNG file (alpha is stored unpremultiplied). */
    juce::Image throughPng (const juce::Image& image)
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        return juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
    }
} // namespace

TEST (Artwork, CompiledInPicturesDecodeToTheirSizes)
{
    const auto knob = Artwork::embedded().knob.decode();
    ASSERT_TRUE (knob.isValid());
    EXPECT_EQ (knob.getWidth(), 1254);
    EXPECT_EQ (knob.getHeight(), 1254);
    EXPECT_TRUE (knob.hasAlphaChannel());
    EXPECT_EQ (knob.getPixelAt (0, 0).getAlpha(), 0); // transparent around
    EXPECT_EQ (knob.getPixelAt (627, 627).getAlpha(), 255); // solid in the middle

    // The indicator points straight up: dark above the centre, light below it.
    EXPECT_LT (knob.getPixelAt (627, 350).getPerceivedBrightness(), 0.15f);
    EXPECT_GT (knob.getPixelAt (627, 900).getPerceivedBrightness(), 0.4f);

    const auto background = Artwork::embedded().background.decode();
    ASSERT_TRUE (background.isValid());
    EXPECT_EQ (background.getWidth(), 1402);
    EXPECT_EQ (background.getHeight(), 1122);
    EXPECT_FALSE (background.hasAlphaChannel());
}

TEST (Artwork, GeneratorRedrawsTheCommittedPicturesExactly)
{
    EXPECT_TRUE (samePixels (throughPng (artwork::drawKnob()), Artwork::embedded().knob.decode()));
    EXPECT_TRUE (samePixels (throughPng (artwork::drawBackground()), Artwork::embedded().background.decode()));

    // The icon, drawn from the two pictures as the plug-in decodes them.
    const auto icon = juce::ImageFileFormat::loadFrom (juce::File (OSTRA_ICON_PATH));
    ASSERT_TRUE (icon.isValid());
    EXPECT_TRUE (samePixels (throughPng (artwork::drawIcon (Artwork::embedded().knob.decode(), Artwork::embedded().background.decode())), icon));
    EXPECT_EQ (icon.getPixelAt (0, 0).getAlpha(), 0); // rounded corners
    EXPECT_EQ (icon.getPixelAt (256, 256).getAlpha(), 255);
}
} // namespace ostra::test
