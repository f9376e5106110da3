/*
 * Runs the analyze command: each file, or standard input for "-", is read through AudioReader in
 * blocks of 8192 frames into a SignalReport, and its figures are printed as an indented block, a
 * single line or a JSON object. A file whose header promises more frames than it holds is refused
 * unless --allow-truncated is given. With one file, its Error propagates as the command's own.
 * With several, each failure goes to err and the rest still run; the command then returns 1 and
 * names the files that failed.
 */
#include "AudioFiles.h"
#include "Cli.h"
#include "Json.h"
#include "Options.h"
#include "SignalReport.h"

#include <cmath>

namespace ostra::cli
{
namespace
{
    /** One file measured. */
    struct Analysis
    {
        std::string name; ///< the path, or "standard input"
        fs::path path;
        std::string format;
        double sampleRate;
        int channels;
        SignalReport::Figures figures;
    };

    Analysis analyze (const fs::path& path, bool allowTruncated, std::istream& standardInput)
    {
        AudioReader reader (path, &standardInput);
        // Checked before reading so that a shortfall the header already shows stops the work
        // early.
        reader.refuseIfShort (allowTruncated, "analyze");

        SignalReport report (reader.sampleRate());
        // Always two channels: read fills both, copying a mono file's single channel into left and
        // right.
        juce::AudioBuffer<float> buffer (2, 8192);

        // read returns 0 once it has reached the end, which ends the loop.
        while (const auto n = reader.read (buffer, buffer.getNumSamples()))
            report.add (buffer.getReadPointer (0), buffer.getReadPointer (1), n);

        // Checked again because read only records how many frames really arrived when it reaches
        // the end, so a shortfall found while decoding shows up here and not at the first check.
        reader.refuseIfShort (allowTruncated, "analyze");
        return { reader.displayedName(), path, reader.formatName(), reader.sampleRate(), reader.numChannels(), report.figures() };
    }

    std::string jsonOf (const Analysis& a)
    {
        return "{\"file\":" + json::text (a.name) + ",\"format\":" + json::text (a.format) + ",\"sampleRate\":" + json::number (a.sampleRate)
               + ",\"channels\":" + std::to_string (a.channels) + "," + jsonMembers (a.figures, a.sampleRate) + "}\n";
    }

    /** "name: WAV, 24-bit integer, 48000 Hz, stereo, 2.000 s" */
    std::string headingOf (const Analysis& a)
    {
        char line[160];
        // Standard input keeps its displayed name, and a file shows only its file name; the
        // duration is frames over rate, e.g. 96000 frames at 48000 Hz gives 2.000 s. A heading
        // longer than 159 characters is cut short by snprintf.
        std::snprintf (line, sizeof (line), "%s: %s, %d Hz, %s, %.3f s", (isStandardStream (a.path) ? a.name : displayName (a.path.filename())).c_str(), a.format.c_str(), (int) a.sampleRate, a.channels == 1 ? "mono" : "stereo", (double) a.figures.frames / a.sampleRate);
        return line;
    }

    std::string lineOf (const Analysis& a)
    {
        char correlation[16];
        std::snprintf (correlation, sizeof (correlation), "%.2f", a.figures.correlation);
        const auto& f = a.figures;
        return headingOf (a) + "; " + decibelText (f.loudnessLufs) + " LUFS, true peak " + decibelText (f.truePeakDbtp) + " dBTP, sample peak "
               + decibelText (f.samplePeakDbfs) + " dBFS, correlation " + correlation + ", mono loss " + decibelText (f.monoLossDb) + " dB\n";
    }

    std::string blockOf (const Analysis& a)
    {
        char correlation[32];
        std::snprintf (correlation, sizeof (correlation), "  correlation  %.2f\n", a.figures.correlation);
        const auto& f = a.figures;
        return headingOf (a) + "\n  loudness     " + decibelText (f.loudnessLufs) + " LUFS (integrated)\n  true peak    " + decibelText (f.truePeakDbtp)
               + " dBTP\n  sample peak  " + decibelText (f.samplePeakDbfs) + " dBFS\n" + correlation + "  mono loss    " + decibelText (f.monoLossDb)
               + " dB, folded to (L+R)/2\n";
    }
} // namespace

namespace
{
    const Options::Declaration analyzeOptions[] = { { "--json", Options::Kind::flag }, { "--allow-truncated", Options::Kind::flag } };
} // namespace

std::string analyzeHelp()
{
    auto usage = Options::usageLine ("usage: ostra analyze FILE...", analyzeOptions);
    // Inserted just before the usage line's final character, so the note stays on that line.
    usage.insert (usage.size() - 1, "     (- : standard input)");
    return usage
           + "\n"
             "Integrated loudness (LUFS) and true peak (dBTP) per EBU R 128, sample peak, stereo\n"
             "correlation and the level lost when the file is folded to mono, (L+R)/2. Several\n"
             "files get one line (or JSON object) each. In JSON, seconds are rounded to 0.001, levels\n"
             "to 0.01 dB and the correlation to 0.0001; what cannot be measured is null (the loudness\n"
             "of silence or of less than 0.4 s, the peak of silence).\n";
}

int analyzeCommand (const Invocation& call)
{
    const Options options (call.args, analyzeOptions);
    // At least one FILE, with no upper limit.
    options.expectPositional (1, std::numeric_limits<size_t>::max(), "a FILE to analyze");
    const auto& files = options.positional();
    const auto allowTruncated = options.has ("--allow-truncated");

    // One file: its figures one to a line, and its error is the command's own.
    if (files.size() == 1)
    {
        const auto a = analyze (pathFromArgument (files[0]), allowTruncated, call.in);
        call.out << (options.has ("--json") ? jsonOf (a) : blockOf (a));
        return 0;
    }

    // Several: one line (or JSON object) each; a file that fails stops no other.
    std::string failed;

    for (const auto& file : files)
    {
        try
        {
            const auto a = analyze (pathFromArgument (file), allowTruncated, call.in);
            call.out << (options.has ("--json") ? jsonOf (a) : lineOf (a));
        }
        catch (const Error& e)
        {
            call.err << "ostra: " << e.what() << "\n";
            // Only the file name is listed, and several failed names are joined with ", ".
            failed += (failed.empty() ? "" : ", ") + displayName (pathFromArgument (file).filename());
        }

        // Flushed after each file so that earlier results appear before a slow later file
        // finishes.
        call.out.flush();
    }

    if (failed.empty())
        return 0;

    call.err << "ostra: could not analyze " << failed << "\n";
    return 1;
}
} // namespace ostra::cli
