#pragma once

#include "Cli.h"
#include "support/ProcessorHarness.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sstream>
#include <string>
#include <vector>

// Editor pictures kept from a known-good build (tests/data/reference-pictures), drawn by
// `ostra snapshot`. The audio behind the spectrum and the band markers runs on the scalar vector
// target: each target renders within 1e-6 of the others, not bit for bit, and a last bit can move
// a pixel. SnapshotReference compares them; build/record-reference-pictures draws them again.

namespace ostra::test::pictures
{
/** Two seconds of stereo noise, tilted towards the lows, from a fixed generator. */
inline bool writeNoise (const juce::File& file)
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
    return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

struct Picture
{
    const char* name;
    std::vector<std::string> options; ///< "NOISE" stands for the noise file
};

inline const std::vector<Picture>& all()
{
    static const std::vector<Picture> list {
        { "editor-silence", {} },
        { "editor-noise", { "--audio", "NOISE", "--set", "b2Shape=Square", "--set", "lowMono=off" } },
        { "editor-small-crossed", { "--audio", "NOISE", "--set", "xover2=300", "--set", "xover3=1300" } },
    };
    return list;
}

inline juce::File reference (const Picture& picture)
{
    return juce::File (OSTRA_TEST_DATA_DIR).getChildFile ("reference-pictures").getChildFile (juce::String (picture.name) + ".png");
}

/** Draws one picture into shot on the scalar target; ostra's error text, empty when it worked. */
inline std::string draw (const Picture& picture, const juce::File& noise, const juce::File& shot)
{
    const ForcedSimdTarget scalar (simd::availableTargets().back());
    std::vector<std::string> args { "snapshot", shot.getFullPathName().toStdString() };

    for (const auto& option : picture.options)
        args.push_back (option == "NOISE" ? noise.getFullPathName().toStdString() : option);

    std::ostringstream out, err;
    return cli::run (args, out, err) == 0 ? std::string() : "ostra " + args[0] + ": " + err.str();
}
} // namespace ostra::test::pictures
