/*
 * Implements the render command. The options become one RenderSettings shared by every file and a
 * list of Jobs, and all the Jobs are checked before any audio is read. Each job streams its input
 * block by block through a fresh processor into an AudioWriter, and can also feed two loudness
 * reports and a per-block levels CSV. A single job runs on the calling thread, with a progress
 * line on a terminal. Several jobs go to renderBatch, whose threads take job indices from one
 * shared atomic counter and print under a mutex. Each output goes through an OutputFile, which is
 * committed only after the writer has closed.
 */
#include "AudioFiles.h"
#include "Cli.h"
#include "Json.h"
#include "Options.h"
#include "Progress.h"
#include "Session.h"
#include "SignalReport.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace ostra::cli
{
namespace
{
    /** One file to render. */
    struct Job
    {
        fs::path input, output;
        std::optional<fs::path> levels;
        std::string extension; ///< of the output's format: its own, or --format's
    };

    /** What every file of a render shares. */
    struct RenderSettings
    {
        ProcessorSettings processor;
        std::optional<int> bits;
        bool allowTruncated = false, report = false, json = false, quiet = false;
        std::istream* standardInput = nullptr; ///< what "-" reads
        std::ostream* standardOutput = nullptr; ///< where "-" writes
    };

    /** An output's name in messages. */
    std::string outputName (const fs::path& output)
    {
        return isStandardStream (output) ? "standard output" : displayName (output.filename());
    }

    /** What a finished file reports. */
    struct Outcome
    {
        std::string warnings; ///< lines for the error stream
        std::string summary; ///< one line
        std::string report; ///< lines for the output stream
    };

    // Whole minutes, then the remaining seconds to a tenth: 75.34 s prints as "1:15.3", and %04.1f
    // pads 5.0 s to "0:05.0".
    std::string timeText (double seconds)
    {
        char text[32];
        const auto minutes = (int) (seconds / 60.0);
        std::snprintf (text, sizeof (text), "%d:%04.1f", minutes, seconds - 60.0 * minutes);
        return text;
    }

    std::string reportText (const SignalReport::Figures& in, const SignalReport::Figures& out)
    {
        // Each row is a label, two cells right-aligned to nine characters, then a unit. The first
        // row is the column header.
        auto row = [] (const char* name, const std::string& a, const std::string& b, const char* unit)
        {
            char line[128];
            std::snprintf (line, sizeof (line), "  %-12s %9s %9s  %s\n", name, a.c_str(), b.c_str(), unit);
            return std::string (line);
        };

        auto fixed = [] (double v, const char* format)
        {
            char text[32];
            std::snprintf (text, sizeof (text), format, v);
            return std::string (text);
        };

        return row ("", "input", "output", "")
               + row ("loudness", decibelText (in.loudnessLufs), decibelText (out.loudnessLufs), "LUFS")
               + row ("true peak", decibelText (in.truePeakDbtp), decibelText (out.truePeakDbtp), "dBTP")
               + row ("correlation", fixed (in.correlation, "%.2f"), fixed (out.correlation, "%.2f"), "")
               + row ("mono loss", decibelText (in.monoLossDb), decibelText (out.monoLossDb), "dB, folded to (L+R)/2");
    }

    /** Renders one file; throws Error for anything that stops it. */
    Outcome renderOne (const Job& job, const RenderSettings& settings, Progress* progress)
    {
        // Wall-clock start in milliseconds, used for the seconds taken and the speed in the
        // summary line.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        AudioReader reader (job.input, settings.standardInput);
        const auto rate = reader.sampleRate();
        Outcome outcome;

        // Called before anything is written and again after the read loop. A shortfall known from
        // the start and one found only at the end both go through the same --allow-truncated rule.
        reader.refuseIfShort (settings.allowTruncated, "render");

        // The format and --bits are checked again here at the input's real rate; planJobs could
        // only check them at 48 kHz.
        AudioWriter::check (job.output, job.extension, rate, settings.bits);

        // Timed changes must fall inside this file.
        const auto length = reader.availableFrames();

        // OfflineRun applies a change only at the start of a block, and every block starts below
        // the length. A change at or past the last frame would therefore never take effect. The
        // check is skipped when availableFrames reports the int64 maximum.
        for (const auto& change : settings.processor.changes)
            if (change.when.at (rate) >= length && length < std::numeric_limits<int64_t>::max())
                throw Error ("--at " + change.when.text + " is beyond the input's " + std::to_string (length) + " samples");

        OutputFile audioFile (job.output, settings.standardOutput);
        std::unique_ptr<OutputFile> levelsFile;
        std::string levels;

        if (job.levels.has_value())
        {
            // The header names the four band levels and the four band positions, matching the
            // eight values added to each row below.
            levelsFile = std::make_unique<OutputFile> (*job.levels, settings.standardOutput);
            levels = "block,first_sample,level1,level2,level3,level4,position1,position2,position3,position4\n";
        }

        // Built from the preset, then the state bytes, then the --set values. No state is carried
        // over from another file.
        auto processor = settings.processor.makeProcessor();
        // The writer writes to the OutputFile's temporary, so the real name is only touched when
        // audioFile.commit() runs.
        AudioWriter writer (audioFile.temporary(), job.output, job.extension, rate, settings.bits);
        std::unique_ptr<SignalReport> inputReport, outputReport;

        if (settings.report)
        {
            inputReport = std::make_unique<SignalReport> (rate);
            outputReport = std::make_unique<SignalReport> (rate);
        }

        // OfflineRun prepares the processor, installs a play head with the --bpm tempo, and
        // applies the --at changes as the position passes them. It also owns the buffer that the
        // reader fills.
        OfflineRun run (*processor, rate, settings.processor);
        auto& buffer = run.blockBuffer();

        for (int64_t block = 0;; ++block)
        {
            // n frames are read, at most one block; zero ends the file. A short last block is
            // passed on as n, so only the frames actually read are processed, measured and
            // written.
            const auto n = reader.read (buffer, run.blockSize());

            if (n == 0)
                break;

            if (inputReport != nullptr)
                inputReport->add (buffer.getReadPointer (0), buffer.getReadPointer (1), n);

            // The sample at which this block starts, taken before process advances the position.
            // It becomes the CSV's first_sample column.
            const auto first = run.position();
            run.process (buffer, n);
            // Nobody reads the editor's queue here; keep it from filling.
            processor->liveFeed.discardFrames();
            writer.write (buffer, n);

            if (outputReport != nullptr)
                outputReport->add (buffer.getReadPointer (0), buffer.getReadPointer (1), n);

            if (levelsFile != nullptr)
            {
                // One row per block, read after processing, so it holds what the processor
                // published for this block. Each value is printed with seven decimal places.
                levels += std::to_string (block) + "," + std::to_string (first);

                for (size_t b = 0; b < (size_t) numBands; ++b)
                    levels += "," + juce::String (processor->liveFeed.bandLevel (b), 7).toStdString();

                for (size_t b = 0; b < (size_t) numBands; ++b)
                    levels += "," + juce::String (processor->liveFeed.bandPosition (b), 7).toStdString();

                levels += "\n";
            }

            // When the expected frame count is unknown, 0 is passed, and Progress then shows only
            // the elapsed time.
            if (progress != nullptr)
                progress->update (reader.framesRead(), reader.expectedFrames().value_or (0));
        }

        reader.refuseIfShort (settings.allowTruncated, "render");

        // Reached only when truncation was allowed: the file is rendered as far as it goes, and a
        // warning says how many frames that was.
        if (reader.knownToBeShort())
            outcome.warnings += "ostra: warning: " + reader.truncation() + "; rendered the " + std::to_string (reader.framesRead()) + " frames there are\n";

        // Closed before the clip count and the peak are read, and before the commit. The figures
        // are final only once the writer is done.
        writer.close();

        // A warning is given only when the writer clips and some samples actually went past full
        // scale. The peak is shown in dBFS: a peak of 2.0 is about +6.0.
        if (writer.clips() && writer.samplesBeyondFullScale() > 0)
            outcome.warnings += "ostra: warning: " + std::to_string (writer.samplesBeyondFullScale()) + " samples clipped in " + outputName (job.output)
                                + " (peak " + decibelText (20.0 * std::log10 ((double) writer.peak())) + " dBFS); lower the output gain or write a float file\n";

        // The CSV is held in memory and written in one go, after the audio is complete. The audio
        // is committed first, then the levels.
        if (levelsFile != nullptr)
            levelsFile->write (levels.data(), levels.size());

        audioFile.commit();

        if (levelsFile != nullptr)
            levelsFile->commit();

        // Seconds of audio are the frames read over the rate; 96000 frames at 48 kHz is 2 s. When
        // no time was measured, the speed is printed as 0, and a zero peak is passed as -HUGE_VAL
        // rather than log10 (0).
        const auto seconds = (double) reader.framesRead() / rate;
        const auto taken = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        char line[256];
        std::snprintf (line, sizeof (line), "%s: %s of audio in %.2f s (%.0fx real time), output peak %s dBFS", outputName (job.output).c_str(), timeText (seconds).c_str(), taken, taken > 0.0 ? seconds / taken : 0.0, decibelText (writer.peak() > 0.0f ? 20.0 * std::log10 ((double) writer.peak()) : -HUGE_VAL).c_str());
        outcome.summary = line;

        // The file's rate can differ from the input's only for Opus. For example, a 44100 Hz input
        // is written at 48000 Hz.
        if (writer.resamples())
            outcome.summary += "; resampled from " + std::to_string ((int) rate) + " to " + std::to_string ((int) writer.fileRate()) + " Hz for Opus";

        // The JSON form is one object per file and names the file by its full display path. The
        // text form uses only the file name, followed by the table.
        if (settings.report && settings.json)
            outcome.report = "{\"file\":" + json::text (isStandardStream (job.output) ? "standard output" : displayName (job.output)) + ",\"input\":{" + jsonMembers (inputReport->figures(), rate)
                             + "},\"output\":{" + jsonMembers (outputReport->figures(), rate) + "}}\n";
        else if (settings.report)
            outcome.report = outputName (job.output) + "\n" + reportText (inputReport->figures(), outputReport->figures());

        return outcome;
    }

    /** The jobs the options ask for, checked before any work: nothing is written over an input,
        the state file or another output. */
    std::vector<Job> planJobs (const Options& options, const RenderSettings& settings)
    {
        // --in is the only option that takes several values. The checks below refuse each wrong
        // combination with exit code 2, before any file is touched.
        auto inputs = options.values ("--in");
        const auto out = options.value ("--out");
        const auto outDir = options.value ("--out-dir");
        const auto levels = options.value ("--levels");

        if (inputs.empty())
            throw Error ("render needs --in IN (and --out OUT, or --out-dir DIR for several files)", 2);

        // Exactly one of --out and --out-dir must be given. Equal has_value() means both or
        // neither, and the message says which.
        if (out.has_value() == outDir.has_value())
            throw Error (out.has_value() ? "give --out or --out-dir, not both" : "render needs --out OUT (or --out-dir DIR)", 2);

        if (out.has_value() && inputs.size() > 1)
            throw Error ("several inputs need --out-dir DIR, not --out", 2);

        if (levels.has_value() && inputs.size() > 1)
            throw Error ("--levels goes with a single input", 2);

        // Standard input ("-") holds one file, and has no name to write under.
        const auto fromStandardInput = std::count (inputs.begin(), inputs.end(), "-");

        // An input named "-" has no file name from which to form a path under --out-dir.
        if (fromStandardInput > 0 && outDir.has_value())
            throw Error ("standard input has no name to write under --out-dir: give it --out OUT", 2);

        // --in - and --state - would both read standard input, so their count together may be at
        // most one.
        if (fromStandardInput + (options.value ("--state") == "-" ? 1 : 0) > 1)
            throw Error ("standard input can be read once: give - to one of --in and --state", 2);

        const auto format = options.value ("--format");

        // A named --out takes its format from its own extension, so --format is allowed only with
        // --out - or --out-dir.
        if (format.has_value() && out.has_value() && *out != "-")
            throw Error ("--format goes with --out - (standard output) or --out-dir; --out names its format by its extension", 2);

        std::vector<Job> jobs;

        if (out.has_value())
        {
            if (*out == "-" && ! format.has_value())
                throw Error ("--out - (standard output) needs --format EXT (wav, aif, caf, flac, ogg or opus)", 2);

            const auto output = pathFromArgument (*out);
            // For standard output the extension comes from --format, so --format flac gives
            // ".flac". Otherwise it is the extension of --out itself.
            jobs.push_back ({ pathFromArgument (inputs[0]), output, {}, *out == "-" ? "." + *format : output.extension().string() });

            if (levels.has_value())
                jobs.back().levels = pathFromArgument (*levels);
        }
        else
        {
            const auto folder = pathFromArgument (*outDir);

            if (std::error_code error; fs::exists (folder, error) && ! fs::is_directory (folder, error))
                throw Error ("cannot write into " + displayName (folder) + ": it is not a folder", 2);

            for (const auto& input : inputs)
            {
                auto name = pathFromArgument (input).filename();

                // With --out-dir out and --format flac, the input a/song.wav becomes
                // out/song.flac. Two inputs with the same file name map to the same output, and
                // that clash is caught below.
                if (format.has_value())
                    name.replace_extension ("." + *format);

                jobs.push_back ({ pathFromArgument (input), folder / name, {}, name.extension().string() });
            }
        }

        // Refuses paths that name no file, such as "out/", whose filename() is empty.
        for (const auto& job : jobs)
            if (job.output.empty() || job.output.filename().empty())
                throw Error ("the output has no file name", 2);

        // Never write over anything the render reads, or over another output.
        std::vector<std::pair<fs::path, std::string>> read;

        // Both lists hold each path with a label, and the label appears in any clash message.
        for (const auto& job : jobs)
            read.emplace_back (job.input, "the input");

        if (settings.processor.stateFile.has_value())
            read.emplace_back (*settings.processor.stateFile, "the state file");

        std::vector<std::pair<fs::path, std::string>> written;

        for (const auto& job : jobs)
        {
            written.emplace_back (job.output, "the output");

            if (job.levels.has_value())
                written.emplace_back (*job.levels, "the levels file");
        }

        // Each written path is compared with every read path and with the written paths before it,
        // so each pair is checked once. The first clash found throws.
        for (size_t i = 0; i < written.size(); ++i)
        {
            // Standard input is never standard output.
            for (const auto& [path, what] : read)
                if (! isStandardStream (path) && sameFile (written[i].first, path))
                    throw Error (written[i].second + " " + displayName (written[i].first) + " is " + what + " " + displayName (path) + ": it would be written over", 2);

            // Two outputs that are the same file are refused. With several jobs, the message says
            // the clash is with another input's output.
            for (size_t k = 0; k < i; ++k)
                if (sameFile (written[i].first, written[k].first))
                    throw Error (written[i].second + " " + displayName (written[i].first) + " is also " + written[k].second + (jobs.size() > 1 ? " of another input" : "") + ": give them different names", 2);
        }

        // Nor over a file of another kind, or one the user protected.
        for (const auto& job : jobs)
        {
            // An existing file that holds another kind of content is replaced only with --force.
            checkReplaceable (job.output, Content::audio, options.has ("--force"), "the output");

            if (job.levels.has_value())
                checkReplaceable (*job.levels, Content::csv, options.has ("--force"), "the levels file");
        }

        // Runs before any input is opened, so the input rates are not known yet. renderOne checks
        // again at each file's own rate.
        for (const auto& job : jobs)
            AudioWriter::check (job.output, job.extension, 48000.0, settings.bits);

        // A missing folder of results is made, as the last step of the checks.
        if (outDir.has_value())
        {
            std::error_code error;
            const auto folder = pathFromArgument (*outDir);

            // The folder is made only after every other check has passed, so a refused render
            // creates no folder. A failure to create it, or an error reported while creating it,
            // stops the command.
            if (! fs::is_directory (folder, error) && (! fs::create_directories (folder, error) || error))
                throw Error ("cannot make the folder " + displayName (folder) + ": " + error.message(), 2);
        }

        return jobs;
    }

    /** Several files, each on its own processor, some at once; one failing stops no other. */
    int renderBatch (const Invocation& call, const std::vector<Job>& jobs, const RenderSettings& settings, int jobsAtOnce)
    {
        // Results are indexed by job, so the reports can be printed in input order after all
        // threads finish, whatever order the files complete in.
        std::vector<std::optional<Outcome>> outcomes (jobs.size());
        std::vector<std::string> failures (jobs.size());
        std::atomic<size_t> next { 0 };
        std::mutex printing;

        auto worker = [&]
        {
            // next++ hands each index to exactly one worker. A worker stops once its index runs
            // past the last job, and next only grows, so overshooting is harmless.
            for (auto i = next++; i < jobs.size(); i = next++)
            {
                try
                {
                    // No progress line here: several files are rendered at once and would fight
                    // over one terminal line.
                    outcomes[i] = renderOne (jobs[i], settings, nullptr);
                }
                catch (const std::exception& e)
                {
                    // A failure is stored by index and the worker carries on with the next job, so
                    // one bad file stops no other.
                    failures[i] = e.what();
                }

                // Held while a file's warnings, summary or error are printed, so the lines of two
                // files never interleave. These lines still appear in the order the files finish.
                const std::scoped_lock lock (printing);

                if (outcomes[i].has_value())
                {
                    call.err << outcomes[i]->warnings;

                    if (! settings.quiet)
                        call.err << outcomes[i]->summary << "\n";
                }
                else
                {
                    // Most messages name the file already; the others get its name in front.
                    const auto& message = failures[i];
                    // A message that already contains the input's file name is printed as it is.
                    // Any other message gets the input's display name in front.
                    const auto named = message.find (displayName (jobs[i].input.filename())) != std::string::npos;
                    call.err << "ostra: " << (named ? "" : displayName (jobs[i].input) + ": ") << message << "\n";
                }

                call.err.flush();
            }
        };

        std::vector<std::thread> threads;

        // The calling thread is one of the workers, so counting starts at 1. With --jobs 4 and 10
        // files, 3 threads are started; with 2 files, 1 thread.
        for (int t = 1; t < std::min<int> (jobsAtOnce, (int) jobs.size()); ++t)
            threads.emplace_back (worker);

        worker();

        for (auto& thread : threads)
            thread.join();

        size_t failed = 0;

        // Reports go to standard output in job order, and only for the files that succeeded.
        // Failures are counted for the closing line.
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            if (outcomes[i].has_value())
                call.out << outcomes[i]->report;
            else
                ++failed;
        }

        if (failed == 0)
        {
            if (! settings.quiet)
                call.err << "rendered " << jobs.size() << " files\n";

            return 0;
        }

        std::string names;

        for (size_t i = 0; i < jobs.size(); ++i)
            if (! outcomes[i].has_value())
                names += (names.empty() ? "" : ", ") + displayName (jobs[i].input.filename());

        call.err << "ostra: " << failed << " of " << jobs.size() << " files failed: " << names << "\n";
        // Any failure makes the exit status 1, even though the other files were written.
        return 1;
    }
} // namespace

namespace
{
    using K = Options::Kind;

    /** What render takes, in the order its help lists it. */
    const Options::Declaration renderOptions[] = {
        { "--in", K::values, "IN...", "input file(s): WAV, RF64, W64, AIFF, AIFF-C, CAF, FLAC, Ogg Vorbis,\n"
                                      "Opus or MP3, mono (fed to both inputs) or stereo; - is standard input" },
        { "--out", K::value, "OUT", "output file; its extension picks the format: .wav, .aif, .caf\n"
                                    "(32-bit float), .flac (24-bit), .ogg (Vorbis) or .opus (at 8, 12,\n"
                                    "16, 24 or 48 kHz; other rates are resampled to 48 kHz);\n"
                                    "- is standard output, in the format --format names" },
        { "--out-dir", K::value, "DIR", "for several inputs: each is written to DIR (made if\n"
                                        "missing) under its own name" },
        { "--format", K::value, "EXT", "with --out-dir or --out -: write EXT (wav, flac, ...)" },
        { "--jobs", K::value, "N", "with --out-dir: files rendered at once (default: the cores)" },
        setOption,
        strictOption,
        stateOption,
        presetOption,
        atOption,
        bpmOption,
        blockOption,
        { "--bits", K::value, "16|24|32", "integer sample depth for .wav, .aif, .caf (32: float); 16|24 for .flac" },
        { "--levels", K::value, "FILE.csv", "band levels and positions, one row per block (- : standard output)" },
        { "--report", K::flag, "", "loudness (LUFS), true peak, correlation and mono loss, in and out" },
        { "--json", K::flag, "", "the report as JSON, one object per file" },
        { "--allow-truncated", K::flag, "", "render a file that holds fewer frames than its header promises" },
        { "--quiet", K::flag, "", "no progress and no summary" },
        { "--force", K::flag, "", "replace an output that holds another kind of file (a state, CSV,\n"
                                  "a picture); a read-only file is never replaced" },
    };
} // namespace

std::string renderHelp()
{
    return "usage: ostra render --in IN --out OUT [options]\n"
           "       ostra render --in IN... --out-dir DIR [--format EXT] [--jobs N] [options]\n"
           "\n"
           "Runs the plug-in's audio path over audio files, exactly as a host would.\n"
           "\n"
           + Options::table (renderOptions)
           + "\n"
             "An output is written under a hidden name and replaces the file only when complete; an\n"
             "error or an interruption (Ctrl+C) leaves no trace, and nothing the render reads is ever\n"
             "written over. Standard output gets the file once it is complete; the report then goes\n"
             "to standard error. Options take their value after a space or an equals sign.\n";
}

int renderCommand (const Invocation& call)
{
    const Options options (call.args, renderOptions);
    options.expectPositional (0, 0, "");

    RenderSettings settings;
    // Reads the preset, the state path, --set, --at, --bpm, --block and --strict. The state file
    // itself is not read until prepare runs.
    settings.processor = ProcessorSettings::read (options);

    if (const auto bits = options.value ("--bits"))
    {
        if (*bits != "16" && *bits != "24" && *bits != "32")
            throw Error ("--bits needs 16, 24 or 32 (32 is float), got \"" + *bits + "\"", 2);

        // The value was already checked to be one of the three literals, so stoi cannot throw
        // here.
        settings.bits = std::stoi (*bits);
    }

    settings.allowTruncated = options.has ("--allow-truncated");
    settings.report = options.has ("--report");
    settings.json = options.has ("--json");

    if (settings.json && ! settings.report)
        throw Error ("--json goes with --report: it writes the report as JSON", 2);
    settings.quiet = options.has ("--quiet");
    // hardware_concurrency may return 0, so the default is kept at 1 or more. An explicit --jobs
    // must be between 1 and 256.
    const auto jobsAtOnce = options.integer ("--jobs", 1, 256).value_or ((int) std::max (1u, std::thread::hardware_concurrency()));

    settings.standardInput = &call.in;
    settings.standardOutput = &call.out;
    // The jobs are planned before prepare, so every file conflict is refused before the state is
    // read. That matters when the state comes from standard input.
    const auto jobs = planJobs (options, settings);
    settings.processor.prepare (call.err, &call.in);

    // One file: errors are the command's own, with progress on a terminal.
    if (jobs.size() == 1)
    {
        std::unique_ptr<Progress> progress;

        if (call.isTerminal && ! settings.quiet)
            progress = std::make_unique<Progress> (call.err);

        const auto outcome = renderOne (jobs[0], settings, progress.get());
        // The Progress is destroyed first, so its line is erased before the warnings and summary
        // are written.
        progress.reset();
        call.err << outcome.warnings;

        if (! settings.quiet)
            call.err << outcome.summary << "\n";

        // The report makes way for audio or levels on standard output.
        const auto outputUsed = isStandardStream (jobs[0].output) || (jobs[0].levels.has_value() && isStandardStream (*jobs[0].levels));
        (outputUsed ? call.err : call.out) << outcome.report;
        return 0;
    }

    // The batch path reports its own failures and returns 1 for any of them. The single-file path
    // lets renderOne's Error propagate.
    return renderBatch (call, jobs, settings, jobsAtOnce);
}
} // namespace ostra::cli
