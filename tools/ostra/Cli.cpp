#include "Cli.h"

#include "dsp/Simd.h"

#include <juce_core/juce_core.h>

#include <iostream>
#include <map>

namespace ostra::cli
{
namespace
{
    struct Command
    {
        int (*run) (const Invocation&);
        const char* usage;
    };

    const std::map<std::string, Command>& commands()
    {
        static const std::map<std::string, Command> list {
            { "render",
              { renderCommand,
                "usage: ostra render --in IN --out OUT [options]\n"
                "       ostra render --in IN... --out-dir DIR [--format EXT] [--jobs N] [options]\n"
                "\n"
                "Runs the plug-in's audio path over audio files, exactly as a host would.\n"
                "\n"
                "  --in IN...          input file(s): WAV, RF64, W64, AIFF, AIFF-C, CAF, FLAC, Ogg Vorbis,\n"
                "                      Opus or MP3, mono (fed to both inputs) or stereo; - is standard input\n"
                "  --out OUT           output file; its extension picks the format: .wav, .aif, .caf\n"
                "                      (32-bit float), .flac (24-bit), .ogg (Vorbis) or .opus (at 8, 12,\n"
                "                      16, 24 or 48 kHz; other rates are resampled to 48 kHz);\n"
                "                      - is standard output, in the format --format names\n"
                "  --out-dir DIR       for several inputs: each is written to DIR (made if\n"
                "                      missing) under its own name\n"
                "  --format EXT        with --out-dir or --out -: write EXT (wav, flac, ...)\n"
                "  --jobs N            with --out-dir: files rendered at once (default: the cores)\n"
                "  --set ID=VALUE      a parameter's plain value (xover1=800, b2Shape=\"Saw Up\", sync=off);\n"
                "                      one beyond its range is clamped, with a warning\n"
                "  --strict            refuse a value beyond its range instead\n"
                "  --state FILE        a saved state (or the XML 'ostra state show' prints), applied first\n"
                "  --preset NAME       a factory preset instead ('ostra presets' lists them)\n"
                "  --at TIME:ID=VALUE  a change before the first block that starts at TIME: a sample,\n"
                "                      seconds (12.5s) or minutes and seconds (1:02.5)\n"
                "  --bpm X             the tempo the play head reports, 0 to 1000 (default: none, 120)\n"
                "  --block N           block size, 1 to 65536 (default 512)\n"
                "  --bits 16|24|32     integer sample depth for .wav, .aif, .caf (32: float); 16|24 for .flac\n"
                "  --levels FILE.csv   band levels and positions, one row per block (- : standard output)\n"
                "  --report            loudness (LUFS), true peak, correlation and mono loss, in and out\n"
                "  --json              the report as JSON, one object per file\n"
                "  --allow-truncated   render a file that holds fewer frames than its header promises\n"
                "  --quiet             no progress and no summary\n"
                "  --force             replace an output that holds another kind of file (a state, CSV,\n"
                "                      a picture); a read-only file is never replaced\n"
                "\n"
                "An output is written under a hidden name and replaces the file only when complete; an\n"
                "error or an interruption (Ctrl+C) leaves no trace, and nothing the render reads is ever\n"
                "written over. Standard output gets the file once it is complete; the report then goes\n"
                "to standard error. Options take their value after a space or an equals sign.\n" } },
            { "analyze",
              { analyzeCommand,
                "usage: ostra analyze FILE... [--json] [--allow-truncated]     (- : standard input)\n"
                "\n"
                "Integrated loudness (LUFS) and true peak (dBTP) per EBU R 128, sample peak, stereo\n"
                "correlation and the level lost when the file is folded to mono, (L+R)/2. Several\n"
                "files get one line (or JSON object) each. In JSON, seconds are rounded to 0.001, levels\n"
                "to 0.01 dB and the correlation to 0.0001; what cannot be measured is null (the loudness\n"
                "of silence or of less than 0.4 s, the peak of silence).\n" } },
            { "params",
              { paramsCommand,
                "usage: ostra params [--json]\n"
                "\n"
                "The 43 parameters in host order: ID, name, kind, range, step, default, unit and items.\n" } },
            { "presets",
              { presetsCommand,
                "usage: ostra presets\n"
                "\n"
                "The factory presets, each with what it does: give one by name with --preset NAME\n"
                "to render, state save, plot and snapshot (quoted when it has spaces, in any case).\n" } },
            { "state",
              { stateCommand,
                "usage: ostra state show FILE                                  (- : standard input)\n"
                "       ostra state save OUT [--preset NAME | --state FILE] [--set ID=VALUE]... [--strict]\n"
                "                       [--force]\n"
                "\n"
                "show prints the XML inside a saved state; save writes a state of the defaults (or of a\n"
                "factory preset, or a state file) with changes, for the plug-in, the standalone app and\n"
                "'ostra render --state'. An OUT that holds audio, CSV or a picture is replaced only with\n"
                "--force.\n" } },
            { "plot",
              { plotCommand,
                "usage: ostra plot bands|shapes|motion|balance|editor OUT.png [--preset NAME | --state FILE]\n"
                "                 [--set ID=VALUE]... [--bpm X] [--bars N] [--tone HZ]... [--strict]\n"
                "                 [--force]\n"
                "\n"
                "  bands    the four bands' magnitude responses at the crossovers set, measured through\n"
                "           the splitter, and their sum\n"
                "  shapes   the six LFO shapes over one cycle\n"
                "  motion   each band's pan position over N bars (default 4) at the tempo (default 120)\n"
                "  balance  the left/right balance of mono tones (--tone HZ, up to four; default 40, 60,\n"
                "           82 and 120 Hz) over N bars (default 6); each tone's largest swing is printed\n"
                "  editor   the editor with its controls numbered; the legend goes to standard output\n"
                "\n"
                "An OUT.png that holds audio, a state or CSV is replaced only with --force.\n" } },
            { "snapshot",
              { snapshotCommand,
                "usage: ostra snapshot OUT.png [--preset NAME | --state FILE] [--set ID=VALUE]... [--size WxH]\n"
                "                      [--scale S] [--audio IN] [--strict] [--force]\n"
                "\n"
                "Draws the editor into a PNG, after running up to a minute of IN through the processor\n"
                "so that the spectrum and the band markers show real data. --size takes only 1280x900,\n"
                "the editor's size; --scale 0.75, 1.25, 1.5 or 2 draws it at that zoom (1.5: 1920 x 1350).\n"
                "An OUT.png that holds audio, a state or CSV is replaced only with --force.\n" } },
        };

        return list;
    }

    const char* overview = "usage: ostra COMMAND [options]\n"
                           "\n"
                           "  render     run the plug-in over audio files\n"
                           "  analyze    loudness, true peak, correlation and mono loss of audio files\n"
                           "  params     the parameters, with their ranges and defaults\n"
                           "  presets    the factory presets, by name, with what each does\n"
                           "  state      show or save a state\n"
                           "  snapshot   draw the editor into a PNG\n"
                           "  plot       band responses, LFO shapes, band motion, the balance of low tones or the\n"
                           "             numbered editor\n"
                           "\n"
                           "A file named - is standard input, or standard output where ostra writes.\n"
                           "ostra help COMMAND (or ostra COMMAND --help) tells more; ostra --version.\n";

    bool asksForHelp (const std::vector<std::string>& args)
    {
        return std::find (args.begin(), args.end(), "--help") != args.end() || std::find (args.begin(), args.end(), "-h") != args.end();
    }
} // namespace

int run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool isTerminal, std::istream* in)
{
    const auto name = args.empty() ? std::string() : args[0];
    std::string hint = "ostra help";

    try
    {
        if (name.empty() || name == "--help" || name == "-h" || name == "help")
        {
            if (name == "help" && args.size() > 1)
            {
                const auto found = commands().find (args[1]);

                if (found == commands().end())
                    throw Error ("no command \"" + args[1] + "\"", 2);

                out << found->second.usage;
                return 0;
            }

            if (name.empty())
            {
                err << overview;
                return 2;
            }

            out << overview;
            return 0;
        }

        if (name == "--version" || name == "-V")
        {
            // The second line says which vector code the audio path runs here (OSTRA_SIMD chooses a lesser one).
            out << "ostra " << OSTRA_VERSION_STRING << " (Ostra Tolvane)\n";
            out << "vector code: " << simd::targetName (simd::preferredTarget()) << " (this machine runs";

            for (const auto target : simd::availableTargets())
                out << " " << simd::targetName (target);

            out << ")\n";
            return 0;
        }

        const auto found = commands().find (name);

        if (found == commands().end())
            throw Error ("unknown command \"" + name + "\"", 2);

        hint = "ostra help " + name;

        if (asksForHelp (args))
        {
            out << found->second.usage;
            return 0;
        }

        return found->second.run ({ args, in != nullptr ? *in : std::cin, out, err, isTerminal });
    }
    catch (const Error& e)
    {
        err << "ostra: " << e.what() << "\n"
            << "Try '" << hint << "' for more.\n";
        return e.status;
    }
    catch (const std::exception& e)
    {
        err << "ostra: " << e.what() << "\n"
            << "Try '" << hint << "' for more.\n";
        return 1;
    }
}
} // namespace ostra::cli
