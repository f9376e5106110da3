#include "support/ReferencePictures.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

// Whatever the editor's drawing code does to be quicker, every frame must look exactly as the
// pictures kept from a known-good build (build/record-reference-pictures draws them again after a
// deliberate change of look).

namespace ostra::test
{
namespace
{
    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return -1;

        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB() ? 1 : 0;

        return count;
    }
} // namespace

TEST (SnapshotReference, EditorPicturesMatchTheRecordedOnesPixelForPixel)
{
    juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto noise = folder.getChildFile ("noise.wav");
    ASSERT_TRUE (pictures::writeNoise (noise));

    for (const auto& picture : pictures::all())
    {
        SCOPED_TRACE (picture.name);
        const auto shot = folder.getChildFile (juce::String (picture.name) + ".png");
        ASSERT_EQ (pictures::draw (picture, noise, shot), "");

        const auto reference = pictures::reference (picture);
        const auto expected = juce::ImageFileFormat::loadFrom (reference);
        const auto actual = juce::ImageFileFormat::loadFrom (shot);
        ASSERT_TRUE (expected.isValid()) << reference.getFullPathName();
        const auto differing = differingPixels (actual, expected);
        EXPECT_EQ (differing, 0) << "see " << shot.getFullPathName();

        if (differing != 0)
            shot.copyFileTo (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (shot.getFileName()));
    }

    folder.deleteRecursively();
}
} // namespace ostra::test
