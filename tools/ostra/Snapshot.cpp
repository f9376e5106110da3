/*
 * Implements ostra snapshot, which runs audio through a freshly made processor and paints its
 * editor into a PNG. snapshotCommand first validates --size and --scale and requires a .png name.
 * It then opens the optional --audio reader and refuses to write over either input, or over other
 * content without --force. Only after those checks does it prepare the settings and draw.
 * editorPicture builds the processor, an OfflineRun and the editor, feeds up to 60 seconds of
 * audio while ticking the crossover display, and paints; writePng encodes the image and commits
 * the file.
 */
#include "AudioFiles.h"
#include "Cli.h"
#include "Options.h"
#include "Pictures.h"
#include "Session.h"
#include "gui/PluginEditor.h"

#include <regex>

namespace ostra::cli
{
// Standard streams skip the check. Otherwise the extension is lowercased before comparing, so
// "OUT.PNG" passes and "out.jpg" throws an Error carrying 2.
void requirePng (const fs::path& target, const std::string& what)
{
    if (isStandardStream (target))
        return;

    auto extension = target.extension().string();
    std::transform (extension.begin(), extension.end(), extension.begin(), [] (unsigned char c)
                    { return (char) std::tolower (c); });

    if (extension != ".png")
        throw Error ("cannot write " + displayName (target) + ": " + what + " is a PNG, name it .png", 2);
}

// Before any output is written, this makes sure "-" is not given to both inputs and that the
// target is neither the state file nor the audio file.
void refuseToOverwrite (const fs::path& target, const std::string& what, const std::optional<fs::path>& stateFile, const std::optional<fs::path>& audioFile)
{
    // Standard output overwrites nothing; standard input holds one file.
    if (stateFile.has_value() && audioFile.has_value() && isStandardStream (*stateFile) && isStandardStream (*audioFile))
        throw Error ("standard input can be read once: give - to one of --state and --audio", 2);

    // Standard output as the target cannot collide with an input file, so the comparisons are
    // skipped.
    if (isStandardStream (target))
        return;

    const std::pair<std::optional<fs::path>, const char*> read[] = { { stateFile, "the state file" }, { audioFile, "the audio file" } };

    // sameFile compares the target with each input that was given, and an absent input is skipped.
    for (const auto& [path, role] : read)
        if (path.has_value() && sameFile (target, *path))
            throw Error (what + " " + displayName (target) + " is " + role + " " + displayName (*path) + ": it would be written over", 2);
}

// The settings must already be prepared, as snapshotCommand does before calling this. Each call
// makes its own processor, so the picture shows only the audio read here. Without a reader, 48000
// Hz is used and no audio is processed before painting.
juce::Image editorPicture (const ProcessorSettings& settings,
                           AudioReader* reader,
                           int width,
                           int height,
                           const std::function<void (PluginEditor&, juce::Graphics&)>& overlay,
                           int zoomPercent)
{
    const auto processor = settings.makeProcessor();
    const auto sampleRate = reader != nullptr ? reader->sampleRate() : 48000.0;
    OfflineRun run (*processor, sampleRate, settings);
    PluginEditor editor (*processor, Artwork::embedded(), ZoomMemory::fixed (zoomPercent));
    // The pixel size follows the zoom: 1280 x 900 at 150 % gives 1920 x 1350.
    editor.setSize (width * zoomPercent / 100, height * zoomPercent / 100);

    if (reader != nullptr)
    {
        // Audio runs as it would live: blocks of 512, the display's timer about every 33 ms.
        const auto samplesPerTick = (int64_t) (sampleRate / 30.0);
        const auto length = (int64_t) (sampleRate * 60.0);
        int64_t sinceTick = 0;
        auto& buffer = run.blockBuffer();

        while (run.position() < length)
        {
            // Each read asks for at most one block, and for fewer at the end of the minute. A read
            // of 0 frames ends a shorter file early.
            const auto n = reader->read (buffer, (int) std::min<int64_t> (run.blockSize(), length - run.position()));

            if (n == 0)
                break;

            run.process (buffer, n);

            // The counter resets rather than carrying over, so there is at most one tick per
            // block. With 512-sample blocks at 48000 Hz, that is every fourth block (2048 >=
            // 1600).
            if ((sinceTick += n) >= samplesPerTick)
            {
                sinceTick = 0;
                editor.crossoverDisplay.timerCallback();
            }
        }
    }

    // Drawn into an image with an alpha channel, whatever the editor's opaqueness, so that the
    // picture does not depend on it.
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);

    // The overlay draws on top of the painted editor through the same Graphics, so it lands in the
    // same image.
    if (overlay)
        overlay (editor, g);

    return image;
}

// Encoding happens in memory first, so a failed encoding throws before the target is opened.
void writePng (const juce::Image& image, const fs::path& target, std::ostream& standardOutput)
{
    juce::MemoryOutputStream png;

    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        throw Error ("cannot write " + displayName (target) + ": PNG encoding failed");

    OutputFile file (target, &standardOutput);
    file.write (png.getData(), png.getDataSize());
    file.commit();
}

namespace
{
    using K = Options::Kind;
    const Options::Declaration snapshotOptions[] = { presetOption, stateOption, setOption, { "--size", K::value, "WxH" }, { "--scale", K::value, "S" }, { "--audio", K::value, "IN" }, strictOption, { "--force", K::flag } };
} // namespace

std::string snapshotHelp()
{
    return Options::usageLine ("usage: ostra snapshot OUT.png", snapshotOptions)
           + "\n"
             "Draws the editor into a PNG, after running up to a minute of IN through the processor\n"
             "so that the spectrum and the band markers show real data. --size takes only 1280x900,\n"
             "the editor's size; --scale 0.75, 1.25, 1.5 or 2 draws it at that zoom (1.5: 1920 x 1350).\n"
             "An OUT.png that holds audio, a state or CSV is replaced only with --force.\n";
}

int snapshotCommand (const Invocation& call)
{
    const Options options (call.args, snapshotOptions);
    options.expectPositional (1, 1, "an OUT.png to draw into");
    const auto target = pathFromArgument (options.positional()[0]);
    auto settings = ProcessorSettings::read (options);
    int width = 1280, height = 900;

    if (const auto size = options.value ("--size"))
    {
        std::smatch m;

        // The regex and range checks reject malformed sizes with their own message. The next check
        // then refuses every size but 1280x900, so that is the only value accepted.
        if (! std::regex_match (*size, m, std::regex (R"((\d{3,4})x(\d{3,4}))")) || std::stoi (m[1]) < 100 || std::stoi (m[2]) < 100
            || std::stoi (m[1]) > 8000 || std::stoi (m[2]) > 8000)
            throw Error ("--size needs WxH between 100x100 and 8000x8000, got \"" + *size + "\"", 2);

        // The panels are laid out for this size only; --scale draws the editor's other sizes.
        if (std::stoi (m[1]) != width || std::stoi (m[2]) != height)
            throw Error ("--size " + *size + ": the editor is drawn at 1280x900 only (--scale draws it larger or smaller)", 2);
    }

    int zoomPercent = 100;

    if (const auto scale = options.value ("--scale"))
    {
        // One of the editor's sizes: 0.75, 1, 1.25, 1.5 or 2.
        const auto percent = juce::String (*scale).containsOnly ("0123456789.") ? juce::String (*scale).getDoubleValue() * 100.0 : -1.0;

        // The percent must also be whole within 1e-9: "1.2500000001" (125.00000001) is refused
        // even though it rounds to a valid choice.
        if (! zoom::isChoice ((int) std::lround (percent)) || std::abs (percent - std::round (percent)) > 1.0e-9)
            throw Error ("--scale needs one of 0.75, 1, 1.25, 1.5 or 2, got \"" + *scale + "\"", 2);

        zoomPercent = (int) std::lround (percent);
    }

    requirePng (target, "the snapshot");

    std::unique_ptr<AudioReader> reader;
    const auto audio = options.value ("--audio");

    if (audio.has_value())
        reader = std::make_unique<AudioReader> (pathFromArgument (*audio), &call.in);

    // The audio argument is converted again here only so it can be compared with the target.
    refuseToOverwrite (target, "the snapshot", settings.stateFile, audio.has_value() ? std::optional<fs::path> (pathFromArgument (*audio)) : std::nullopt);
    checkReplaceable (target, Content::png, options.has ("--force"), "the snapshot");
    // prepare runs after every name check and before editorPicture, because makeProcessor uses the
    // state it reads; warnings go to call.err.
    settings.prepare (call.err, &call.in);
    // An empty function means no overlay is drawn.
    writePng (editorPicture (settings, reader.get(), width, height, {}, zoomPercent), target, call.out);
    return 0;
}
} // namespace ostra::cli
