#include "Cli.h"
#include "ParameterText.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <unistd.h>

namespace ostra::cli
{
namespace
{
    /** A play head that reports the tempo given on the command line, or none. */
    class RenderPlayHead final : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (position);
            info.setIsPlaying (true);

            if (tempo.has_value())
                info.setBpm (*tempo);

            return info;
        }

        std::optional<double> tempo;
        juce::int64 position = 0;
    };

    struct TimedChange
    {
        juce::int64 sample;
        Assignment assignment;
    };

    struct Options
    {
        juce::File input, output, state, levels;
        std::vector<Assignment> sets;
        std::vector<TimedChange> changes;
        std::optional<double> bpm;
        int blockSize = 512;
        std::optional<int> bits;
    };

    juce::String valueAfter (const juce::StringArray& args, int& i)
    {
        if (i + 1 >= args.size())
            throw Error (args[i] + " needs a value", 2);

        return args[++i];
    }

    juce::File fileArgument (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    Options parseOptions (const juce::StringArray& args)
    {
        Options options;
        bool hasInput = false, hasOutput = false;

        for (int i = 1; i < args.size(); ++i)
        {
            const auto& arg = args[i];

            if (arg == "--in")
            {
                options.input = fileArgument (valueAfter (args, i));
                hasInput = true;
            }
            else if (arg == "--out")
            {
                options.output = fileArgument (valueAfter (args, i));
                hasOutput = true;
            }
            else if (arg == "--state")
                options.state = fileArgument (valueAfter (args, i));
            else if (arg == "--levels")
                options.levels = fileArgument (valueAfter (args, i));
            else if (arg == "--set")
                options.sets.push_back (parseAssignment (valueAfter (args, i)));
            else if (arg == "--bpm")
            {
                const auto text = valueAfter (args, i);
                const auto bpm = text.getDoubleValue();

                if (! text.containsOnly ("0123456789.") || bpm <= 0.0 || bpm > 1000.0)
                    throw Error ("--bpm needs a tempo between 0 and 1000, got \"" + text + "\"", 2);

                options.bpm = bpm;
            }
            else if (arg == "--block")
            {
                const auto text = valueAfter (args, i);

                if (! text.containsOnly ("0123456789") || text.getIntValue() < 1 || text.getIntValue() > 65536)
                    throw Error ("--block needs a whole number of samples from 1 to 65536, got \"" + text + "\"", 2);

                options.blockSize = text.getIntValue();
            }
            else if (arg == "--bits")
            {
                const auto text = valueAfter (args, i);

                if (text != "16" && text != "24" && text != "32")
                    throw Error ("--bits needs 16, 24 or 32, got \"" + text + "\"", 2);

                options.bits = text.getIntValue();
            }
            else if (arg == "--at")
            {
                const auto text = valueAfter (args, i);
                const auto colon = text.indexOfChar (':');
                const auto sample = text.substring (0, colon);

                if (colon <= 0 || ! sample.containsOnly ("0123456789"))
                    throw Error ("--at needs SAMPLE:ID=VALUE, got \"" + text + "\"", 2);

                options.changes.push_back ({ sample.getLargeIntValue(), parseAssignment (text.substring (colon + 1)) });
            }
            else
                throw Error ("unknown option \"" + arg + "\" for render", 2);
        }

        if (! hasInput || ! hasOutput)
            throw Error ("render needs --in IN and --out OUT", 2);

        return options;
    }

    std::unique_ptr<PluginProcessor> makeProcessor()
    {
        std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
        auto* processor = dynamic_cast<PluginProcessor*> (created.get());

        if (processor == nullptr)
            throw Error ("the plug-in entry function did not create the processor");

        created.release();
        return std::unique_ptr<PluginProcessor> (processor);
    }

    void writeProgress (std::ostream& err, juce::int64 done, juce::int64 total)
    {
        const auto fraction = total > 0 ? (double) done / (double) total : 1.0;
        const auto filled = (int) (fraction * 40.0);
        err << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (40 - filled), ' ') << "] "
            << (int) (fraction * 100.0) << "%" << std::flush;
    }
} // namespace

/** Loads a state file into the processor; refuses anything that is not a state of this plug-in. */
void loadStateFile (PluginProcessor& processor, const juce::File& file);

int renderCommand (const juce::StringArray& args, std::ostream&, std::ostream& err)
{
    const auto options = parseOptions (args);

    if (! options.input.existsAsFile())
        throw Error ("cannot read input " + options.input.getFullPathName() + ": no such file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));

    if (reader == nullptr)
        throw Error ("cannot read input " + options.input.getFullPathName() + ": not an audio file in a supported format (WAV, AIFF, FLAC, Ogg Vorbis)");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw Error ("input " + options.input.getFileName() + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo files can be rendered");

    const auto length = reader->lengthInSamples;
    const auto sampleRate = reader->sampleRate;

    auto* format = formats.findFormatForFileExtension (options.output.getFileExtension());

    if (format == nullptr || ! format->canDoStereo())
        throw Error ("cannot write " + options.output.getFileName() + ": unknown output format (use .wav, .aiff, .flac or .ogg)");

    const auto bits = options.bits.value_or (format->getPossibleBitDepths().contains (32) ? 32 : format->getPossibleBitDepths().getLast());

    if (! format->getPossibleBitDepths().contains (bits))
        throw Error ("cannot write " + juce::String (bits) + "-bit " + format->getFormatName());

    if (! format->getPossibleSampleRates().isEmpty() && ! format->getPossibleSampleRates().contains ((int) sampleRate))
        throw Error ("cannot write " + format->getFormatName() + " at " + juce::String (sampleRate) + " Hz");

    auto processor = makeProcessor();

    if (options.state != juce::File())
        loadStateFile (*processor, options.state);

    for (const auto& set : options.sets)
        applyAssignment (*processor, set);

    // Check every timed change before any work is done.
    auto changes = options.changes;
    std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b)
                      { return a.sample < b.sample; });

    for (const auto& change : changes)
    {
        if (change.sample >= length)
            throw Error ("--at " + juce::String (change.sample) + " is beyond the input's " + juce::String (length) + " samples");

        parsePlainValue (findParameter (*processor, change.assignment.id), change.assignment.value);
    }

    // Everything is written to temporary files beside the outputs, which replace them only at the end.
    juce::TemporaryFile audioTemp (options.output);
    std::unique_ptr<juce::TemporaryFile> levelsTemp;
    std::unique_ptr<juce::FileOutputStream> levelsStream;

    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (audioTemp.getFile());

        if (! stream->openedOk())
            throw Error ("cannot write " + options.output.getFullPathName() + ": " + stream->getStatus().getErrorMessage());

        const auto quality = format->getQualityOptions().isEmpty() ? 0 : format->getQualityOptions().size() - 1;
        writer.reset (format->createWriterFor (stream.get(), sampleRate, 2, bits, {}, quality));

        if (writer == nullptr)
            throw Error ("cannot write " + format->getFormatName() + " with " + juce::String (bits) + " bits at " + juce::String (sampleRate) + " Hz");

        stream.release(); // the writer owns it now
    }

    if (options.levels != juce::File())
    {
        levelsTemp = std::make_unique<juce::TemporaryFile> (options.levels);
        levelsStream = std::make_unique<juce::FileOutputStream> (levelsTemp->getFile());

        if (! levelsStream->openedOk())
            throw Error ("cannot write " + options.levels.getFullPathName() + ": " + levelsStream->getStatus().getErrorMessage());

        *levelsStream << "block,first_sample,level1,level2,level3,level4,position1,position2,position3,position4\n";
    }

    RenderPlayHead playHead;
    playHead.tempo = options.bpm;
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor->prepareToPlay (sampleRate, options.blockSize);

    juce::AudioBuffer<float> buffer (2, options.blockSize);
    juce::MidiBuffer midi;
    const auto showProgress = isatty (STDERR_FILENO) != 0 && length > (juce::int64) (sampleRate * 30.0);
    size_t nextChange = 0;
    juce::int64 blockIndex = 0;

    for (juce::int64 start = 0; start < length; start += options.blockSize, ++blockIndex)
    {
        const auto n = (int) std::min<juce::int64> (options.blockSize, length - start);

        // Automation: every change due at or before this block's first sample is applied now.
        while (nextChange < changes.size() && changes[nextChange].sample <= start)
            applyAssignment (*processor, changes[nextChange++].assignment);

        buffer.setSize (2, n, false, false, true);

        if (! reader->read (&buffer, 0, n, start, true, true))
            throw Error ("cannot read input " + options.input.getFileName() + " at sample " + juce::String (start));

        if (reader->numChannels == 1)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);

        playHead.position = start;
        processor->processBlock (buffer, midi);

        // Keep the editor's queue from filling: nobody reads it here.
        processor->liveFeed.discardFrames();

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            throw Error ("cannot write " + options.output.getFullPathName() + ": the disk may be full");

        if (levelsStream != nullptr)
        {
            *levelsStream << juce::String (blockIndex) << "," << juce::String (start);

            for (size_t b = 0; b < (size_t) numBands; ++b)
                *levelsStream << "," << juce::String (processor->liveFeed.bandLevel (b), 7);

            for (size_t b = 0; b < (size_t) numBands; ++b)
                *levelsStream << "," << juce::String (processor->liveFeed.bandPosition (b), 7);

            *levelsStream << "\n";
        }

        if (showProgress && blockIndex % 256 == 0)
            writeProgress (err, start, length);
    }

    processor->releaseResources();
    processor->setPlayHead (nullptr);
    writer.reset(); // finishes the file header

    if (levelsStream != nullptr)
    {
        levelsStream->flush();

        if (levelsStream->getStatus().failed())
            throw Error ("cannot write " + options.levels.getFullPathName() + ": " + levelsStream->getStatus().getErrorMessage());

        levelsStream.reset();
    }

    if (! audioTemp.overwriteTargetFileWithTemporary())
        throw Error ("cannot write " + options.output.getFullPathName() + ": could not replace the file");

    if (levelsTemp != nullptr && ! levelsTemp->overwriteTargetFileWithTemporary())
        throw Error ("cannot write " + options.levels.getFullPathName() + ": could not replace the file");

    if (showProgress)
    {
        writeProgress (err, length, length);
        err << "\n";
    }

    return 0;
}
} // namespace ostra::cli
