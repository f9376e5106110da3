#include "Cli.h"
#include "ParameterText.h"
#include "gui/PluginEditor.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace ostra::cli
{
void loadStateFile (PluginProcessor& processor, const juce::File& file);

int snapshotCommand (const juce::StringArray& args, std::ostream&)
{
    if (args.size() < 2 || args[1].startsWith ("--"))
        throw Error ("usage: ostra snapshot OUT.png [--state FILE] [--set ID=VALUE]... [--size WxH] [--audio IN]", 2);

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto target = cwd.getChildFile (args[1]);
    juce::File stateFile, audioFile;
    std::vector<Assignment> sets;
    int width = 1280, height = 900;

    for (int i = 2; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (i + 1 >= args.size())
            throw Error (arg + " needs a value", 2);

        const auto value = args[++i];

        if (arg == "--state")
            stateFile = cwd.getChildFile (value);
        else if (arg == "--audio")
            audioFile = cwd.getChildFile (value);
        else if (arg == "--set")
            sets.push_back (parseAssignment (value));
        else if (arg == "--size")
        {
            const auto w = value.upToFirstOccurrenceOf ("x", false, false), h = value.fromFirstOccurrenceOf ("x", false, false);

            if (! w.containsOnly ("0123456789") || ! h.containsOnly ("0123456789") || w.getIntValue() < 100 || h.getIntValue() < 100
                || w.getIntValue() > 8000 || h.getIntValue() > 8000)
                throw Error ("--size needs WxH between 100x100 and 8000x8000, got \"" + value + "\"", 2);

            width = w.getIntValue();
            height = h.getIntValue();
        }
        else
            throw Error ("unknown option \"" + arg + "\" for snapshot", 2);
    }

    if (target.getFileExtension().compareIgnoreCase (".png") != 0)
        throw Error ("cannot write " + target.getFileName() + ": the snapshot is a PNG, name it .png");

    PluginProcessor processor;

    if (stateFile != juce::File())
        loadStateFile (processor, stateFile);

    for (const auto& set : sets)
        applyAssignment (processor, set);

    std::unique_ptr<juce::AudioFormatReader> reader;

    if (audioFile != juce::File())
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        reader.reset (formats.createReaderFor (audioFile));

        if (reader == nullptr)
            throw Error ("cannot read " + audioFile.getFullPathName() + ": not an audio file in a supported format");

        if (reader->numChannels < 1 || reader->numChannels > 2)
            throw Error ("cannot use " + audioFile.getFileName() + ": only mono and stereo files");
    }

    const auto sampleRate = reader != nullptr ? reader->sampleRate : 48000.0;
    processor.setRateAndBufferSizeDetails (sampleRate, 512);
    processor.prepareToPlay (sampleRate, 512);

    PluginEditor editor (processor);
    editor.setSize (width, height);

    if (reader != nullptr)
    {
        // Audio runs as it would live: blocks of 512, the display's timer about every 33 ms.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        const auto samplesPerTick = (juce::int64) (sampleRate / 30.0);
        juce::int64 sinceTick = 0;
        const auto length = std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (sampleRate * 60.0));

        for (juce::int64 start = 0; start < length; start += 512)
        {
            const auto n = (int) std::min<juce::int64> (512, length - start);
            buffer.setSize (2, n, false, false, true);
            reader->read (&buffer, 0, n, start, true, true);

            if (reader->numChannels == 1)
                buffer.copyFrom (1, 0, buffer, 0, 0, n);

            processor.processBlock (buffer, midi);

            if ((sinceTick += n) >= samplesPerTick)
            {
                sinceTick = 0;
                editor.crossoverDisplay.timerCallback();
            }
        }
    }

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            throw Error ("cannot write " + target.getFullPathName() + ": " + out.getStatus().getErrorMessage());

        if (! juce::PNGImageFormat().writeImageToStream (image, out))
            throw Error ("cannot write " + target.getFullPathName() + ": PNG encoding failed");
    }

    if (! temp.overwriteTargetFileWithTemporary())
        throw Error ("cannot write " + target.getFullPathName());

    return 0;
}
} // namespace ostra::cli
