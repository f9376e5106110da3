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

TEST (Artwork, ThePlateIsDrawnAtEverySizeItIsShownAt)
{
    // Mean brightness step between neighbouring pixels: the coat's sparkle lives at pixel scale.
    auto grain = [] (const juce::Image& image)
    {
        double sum = 0.0;
        int count = 0;

        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x, ++count)
                sum += std::abs (image.getPixelAt (x, y).getPerceivedBrightness() - image.getPixelAt (x + 1, y).getPerceivedBrightness());

        return sum / count;
    };

    const auto view = artwork::drawBackgroundView (1280, 900);
    const auto twice = artwork::drawBackgroundView (2560, 1800);
    ASSERT_EQ (twice.getBounds(), juce::Rectangle<int> (2560, 1800));
    EXPECT_FALSE (twice.hasAlphaChannel());

    // As fine-grained at twice the size (an enlarged picture would have half the steps)...
    EXPECT_GT (grain (twice), 0.8 * grain (view));
    EXPECT_LT (grain (view.rescaled (2560, 1800, juce::Graphics::highResamplingQuality)), 0.7 * grain (view));

    // ...and the same plate as the compiled-in picture shows at 100 %: averaged over blocks of
    // 8 x 8 pixels (16 x 16 at twice the size), which the sparkle leaves alone, the light and the
    // coat's undulation agree (measured: 0.0012 of full brightness on average; the view taken 20
    // pixels further right differs by 0.0036).
    juce::Image shown (juce::Image::RGB, 1280, 900, true);
    juce::Graphics (shown).drawImage (Artwork::embedded().background.decode(), 0, 0, 1280, 900, 220, 100, 1100, 900);

    auto blockMean = [] (const juce::Image& image, int bx, int by, int size)
    {
        float sum = 0.0f;

        for (int y = by * size; y < (by + 1) * size; ++y)
            for (int x = bx * size; x < (bx + 1) * size; ++x)
                sum += image.getPixelAt (x, y).getPerceivedBrightness();

        return sum / (float) (size * size);
    };

    double difference = 0.0;
    int blocks = 0;

    for (int by = 0; by < 900 / 8; by += 3)
        for (int bx = 0; bx < 1280 / 8; bx += 3, ++blocks)
            difference += std::abs (blockMean (twice, bx, by, 16) - blockMean (shown, bx, by, 8));

    EXPECT_LT (difference / blocks, 0.0025);
}
} // namespace ostra::test
