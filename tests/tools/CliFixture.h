/*
 * Gives each CLI test a fresh scratch folder and helpers that run the tool in-process, write and
 * read audio files there, and build reference renders. run passes string arguments to cli::run and
 * captures both streams, so a test can check exit status, stdout and stderr without starting a
 * child process. hostRender feeds a buffer through ProcessorHarness block by block to get what a
 * plugin host would produce. identical then compares that buffer bit for bit with a file the tool
 * wrote. SetUp must create the folder before any helper touches it, and TearDown deletes it with
 * everything inside.
 */
#pragma once

#include "Cli.h"
#include "support/ProcessorHarness.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sstream>

namespace ostra::test
{
struct Result
{
    // Value returned by cli::run; the tests treat 0 as success and expect non-zero, 1 or 2 in
    // specific cases, on refusals.
    int status;
    std::string out, err;
};

/** A scratch folder with helpers to run the tool and read and write audio files in it. */
struct CliFixture : ::testing::Test
{
    juce::TemporaryFile scratch;
    // Declared after scratch, so scratch is constructed first and folder can take its path; the
    // directory itself exists only once SetUp has created it.
    juce::File folder = scratch.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    Result run (const juce::StringArray& args) const
    {
        std::vector<std::string> bytes;
        for (const auto& arg : args)
            bytes.push_back (arg.toStdString());

        std::ostringstream out, err;
        const auto status = cli::run (bytes, out, err);
        return { status, out.str(), err.str() };
    }

    void writeAudio (const juce::String& name, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits = 32) const
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (file (name).getFileExtension());
        ASSERT_NE (format, nullptr);
        // The writer is created from the raw stream and takes it over only on success, so the
        // unique_ptr lets go after the null check; the writer, destroyed at the end of this scope,
        // finishes the file.
        auto stream = std::make_unique<juce::FileOutputStream> (file (name));
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, (unsigned) buffer.getNumChannels(), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
    }

    juce::AudioBuffer<float> readAudio (const juce::String& name, double* sampleRate = nullptr) const
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file (name)));

        // A missing or unreadable file yields an empty buffer and leaves *sampleRate unchanged, so
        // callers see zero channels rather than an assertion.
        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);

        if (sampleRate != nullptr)
            *sampleRate = reader->sampleRate;

        return buffer;
    }

    /** What a host would produce: processBlock over the buffer in blocks, with optional changes. */
    static juce::AudioBuffer<float> hostRender (juce::AudioBuffer<float> buffer,
                                                double sampleRate,
                                                int blockSize,
                                                std::optional<double> bpm = {},
                                                std::function<void (ProcessorHarness&, int)> beforeBlock = {})
    {
        ProcessorHarness h (sampleRate, blockSize);
        FixedTempoPlayHead playHead (bpm);
        h.processor.setPlayHead (&playHead);
        // Before each block, beforeBlock gets the harness and the block's first sample, which lets
        // a test change parameters; after each block, discardFrames is called on the processor's
        // liveFeed.
        h.process (
            buffer,
            blockSize,
            [&] (int start, int)
            {
                if (beforeBlock)
                    beforeBlock (h, start);
            },
            [&] (int, int)
            { h.processor.liveFeed.discardFrames(); });
        // The play head is a local of this function, so it is detached before the function
        // returns.
        h.processor.setPlayHead (nullptr);
        return buffer;
    }

    static bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
};
} // namespace ostra::test
