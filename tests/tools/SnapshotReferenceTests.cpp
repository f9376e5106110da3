#include "Cli.h"
#include "support/ProcessorHarness.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <sstream>

// Editor pictures kept from a known-good build, compared pixel for pixel: whatever the editor's
// drawing code does to be quicker, every frame must look exactly as before. To record them again
// after a deliberate change of look:
// OSTRA_RECORD_REFERENCE_PICTURES=1 OstraTests --gtest_filter='SnapshotReference.*'
// The audio behind the spectrum and the band markers runs on the scalar vector target: each target
// renders within 1e-6 of the others, not bit for bit, and a last bit can move a pixel.

namespace ostra::test
{
namespace
{
    /** Two seconds of stereo noise, tilted towards the lows, from a fixed generator. */
    void writeNoise (const juce::File& file)
    {
        juce::AudioBuffer<float> buffer (2, 96000);
        uint32_t state = 99u;
        float low[2] {};

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                state = state * 1664525u + 1013904223u;
                const auto white = (float) (state >> 8) / 16777216.0f - 0.5f;
                low[c] = 0.97f * low[c] + 0.03f * white;
                buffer.setSample (c, i, 0.4f * white + 4.0f * low[c]);
            }
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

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
    const auto record = juce::SystemStats::getEnvironmentVariable ("OSTRA_RECORD_REFERENCE_PICTURES", {}).isNotEmpty();
    ForcedSimdTarget scalar (simd::availableTargets().back());
    juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto noise = folder.getChildFile ("noise.wav");
    writeNoise (noise);

    struct Picture
    {
        const char* name;
        juce::StringArray options;
    };

    const Picture pictures[] = {
        { "editor-silence", {} },
        { "editor-noise", { "--audio", noise.getFullPathName(), "--set", "b2Shape=Square", "--set", "lowMono=off" } },
        { "editor-small-crossed", { "--audio", noise.getFullPathName(), "--set", "xover2=300", "--set", "xover3=1300" } },
    };

    for (const auto& picture : pictures)
    {
        SCOPED_TRACE (picture.name);
        const auto shot = folder.getChildFile (juce::String (picture.name) + ".png");
        std::vector<std::string> args { "snapshot", shot.getFullPathName().toStdString() };
        for (const auto& option : picture.options)
            args.push_back (option.toStdString());

        std::ostringstream out, err;
        ASSERT_EQ (cli::run (args, out, err), 0) << err.str();

        const auto reference = juce::File (OSTRA_TEST_DATA_DIR).getChildFile ("reference-pictures").getChildFile (shot.getFileName());

        if (record)
        {
            reference.getParentDirectory().createDirectory();
            ASSERT_TRUE (shot.copyFileTo (reference));
            continue;
        }

        const auto expected = juce::ImageFileFormat::loadFrom (reference);
        const auto actual = juce::ImageFileFormat::loadFrom (shot);
        ASSERT_TRUE (expected.isValid()) << reference.getFullPathName();
        EXPECT_EQ (differingPixels (actual, expected), 0) << "see " << shot.getFullPathName();

        if (differingPixels (actual, expected) != 0)
            shot.copyFileTo (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (shot.getFileName()));
    }

    folder.deleteRecursively();
}
} // namespace ostra::test
