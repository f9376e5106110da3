#include "Cli.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>

// The editor drawn zoomed by `ostra snapshot --scale`: the size asked for, the same picture as at
// 100 % once scaled back down, and text as sharp as at 100 % (an enlarged picture is not).

namespace ostra::test
{
namespace
{
    struct Shot
    {
        int status;
        std::string error;
        juce::Image image;
    };

    Shot snapshot (const juce::File& folder, const juce::StringArray& options)
    {
        const auto file = folder.getNonexistentChildFile ("shot", ".png", false);
        std::vector<std::string> args { "snapshot", file.getFullPathName().toStdString() };
        for (const auto& option : options)
            args.push_back (option.toStdString());

        std::ostringstream out, err;
        const auto status = cli::run (args, out, err);
        return { status, err.str(), juce::ImageFileFormat::loadFrom (file) };
    }

    /** Red, green and blue of every pixel as floats, row by row. */
    std::vector<float> channels (const juce::Image& image)
    {
        std::vector<float> values;
        values.reserve ((size_t) (image.getWidth() * image.getHeight() * 3));
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                values.insert (values.end(), { (float) c.getRed(), (float) c.getGreen(), (float) c.getBlue() });
            }
        }

        return values;
    }

    /** The picture scaled down by a whole factor or not: each new pixel the mean of what it covers. */
    std::vector<float> scaledDown (const juce::Image& image, int width, int height)
    {
        const auto source = channels (image);
        const auto sx = (double) image.getWidth() / width, sy = (double) image.getHeight() / height;
        std::vector<float> result ((size_t) (width * height * 3));

        // How much of source pixel i the target pixel t covers, along one axis.
        auto overlap = [] (int t, int i, double step)
        { return std::max (0.0, std::min ((t + 1) * step, i + 1.0) - std::max (t * step, (double) i)); };

        for (int ty = 0; ty < height; ++ty)
        {
            for (int tx = 0; tx < width; ++tx)
            {
                double sum[3] {}, weight = 0.0;

                for (auto y = (int) (ty * sy); y < std::min (image.getHeight(), (int) std::ceil ((ty + 1) * sy)); ++y)
                {
                    for (auto x = (int) (tx * sx); x < std::min (image.getWidth(), (int) std::ceil ((tx + 1) * sx)); ++x)
                    {
                        const auto w = overlap (tx, x, sx) * overlap (ty, y, sy);
                        const auto* p = &source[(size_t) ((y * image.getWidth() + x) * 3)];
                        for (int c = 0; c < 3; ++c)
                            sum[c] += w * p[c];
                        weight += w;
                    }
                }

                for (int c = 0; c < 3; ++c)
                    result[(size_t) ((ty * width + tx) * 3 + c)] = (float) (sum[c] / weight);
            }
        }

        return result;
    }

    struct Difference
    {
        double mean; ///< over every channel of every pixel, in levels of 255
        double worstBlock; ///< the same over the worst 16 x 16 block
    };

    Difference difference (const std::vector<float>& a, const std::vector<float>& b, int width, int height)
    {
        double total = 0.0, worst = 0.0;

        for (int by = 0; by + 16 <= height; by += 16)
        {
            for (int bx = 0; bx + 16 <= width; bx += 16)
            {
                double block = 0.0;

                for (int y = by; y < by + 16; ++y)
                    for (int x = bx; x < bx + 16; ++x)
                        for (int c = 0; c < 3; ++c)
                            block += std::abs (a[(size_t) ((y * width + x) * 3 + c)] - b[(size_t) ((y * width + x) * 3 + c)]);

                worst = std::max (worst, block / (16 * 16 * 3));
                total += block;
            }
        }

        return { total / ((width / 16) * 16 * (height / 16) * 16 * 3), worst };
    }

    /** How sharp the edges in an area are: the mean of the steepest tenth of the brightness steps
        between neighbouring pixels, across and down. A picture enlarged from a smaller one spreads
        each edge over more pixels and takes smaller steps. */
    double edgeSharpness (const juce::Image& image, juce::Rectangle<int> area)
    {
        std::vector<double> steps;

        for (int y = area.getY(); y < area.getBottom() - 1; ++y)
        {
            for (int x = area.getX(); x < area.getRight() - 1; ++x)
            {
                const auto here = image.getPixelAt (x, y).getPerceivedBrightness();
                steps.push_back (std::abs (here - image.getPixelAt (x + 1, y).getPerceivedBrightness()));
                steps.push_back (std::abs (here - image.getPixelAt (x, y + 1).getPerceivedBrightness()));
            }
        }

        std::sort (steps.begin(), steps.end(), std::greater<>());
        const auto tenth = std::max<size_t> (1, steps.size() / 10);
        return std::accumulate (steps.begin(), steps.begin() + (long) tenth, 0.0) / (double) tenth;
    }
} // namespace

TEST (SnapshotZoom, DrawsAtTheScaleAskedTheSamePictureWithSharpText)
{
    juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE (folder.createDirectory());

    const auto design = snapshot (folder, {});
    ASSERT_EQ (design.status, 0) << design.error;
    ASSERT_EQ (design.image.getBounds(), juce::Rectangle<int> (1280, 900));
    const auto designPixels = channels (design.image);

    struct Scale
    {
        const char* option;
        int width, height;
    };

    for (const auto& scale : { Scale { "1.5", 1920, 1350 }, Scale { "2", 2560, 1800 } })
    {
        SCOPED_TRACE (scale.option);
        const auto zoomed = snapshot (folder, { "--scale", scale.option });
        ASSERT_EQ (zoomed.status, 0) << zoomed.error;
        EXPECT_EQ (zoomed.image.getBounds(), juce::Rectangle<int> (scale.width, scale.height));

        // Scaled back down, it is the 100 % picture but for the sparkle of the plate (drawn at
        // each size's own pixels) and text (glyphs are fitted to each size's pixels): at most
        // 2.5 levels of 255 on average (measured: 1.6 at 150 %, 1.2 at 200 %), and at most 30 in
        // the worst 16 x 16 block, a band title (measured: 19 and 15). A knob left out or a
        // plate not drawn differs by far more.
        const auto d = difference (scaledDown (zoomed.image, 1280, 900), designPixels, 1280, 900);
        EXPECT_LE (d.mean, 2.5);
        EXPECT_LE (d.worstBlock, 30.0);

        // Text is drawn at the zoomed resolution: the tag line's edges are as steep as at 100 %
        // (measured at 200 %: 0.96 of it), where the 100 % picture enlarged is far from it (0.35).
        if (scale.width == 2560)
        {
            const juce::Rectangle<int> tagLine (254, 58, 220, 16); // "FOUR-BAND STEREO MOTION PROCESSOR"
            const auto atDesignSize = edgeSharpness (design.image, tagLine);
            EXPECT_GE (edgeSharpness (zoomed.image, tagLine * 2), 0.8 * atDesignSize);
            EXPECT_LT (edgeSharpness (design.image.rescaled (2560, 1800, juce::Graphics::highResamplingQuality), tagLine * 2), 0.6 * atDesignSize);
        }
    }

    folder.deleteRecursively();
}

TEST (SnapshotZoom, RefusesAScaleThatIsNoneOfTheSizes)
{
    juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE (folder.createDirectory());

    for (const auto* scale : { "1.3", "3", "0", "-1.5", "1.5x", "" })
    {
        SCOPED_TRACE (scale);
        const auto shot = snapshot (folder, { "--scale", scale });
        EXPECT_EQ (shot.status, 2);
        EXPECT_NE (shot.error.find ("--scale needs one of 0.75, 1, 1.25, 1.5 or 2, got \"" + std::string (scale) + "\""), std::string::npos) << shot.error;
    }

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0); // and nothing written
    folder.deleteRecursively();
}
} // namespace ostra::test
