/*
 * Dispatches the ostra command line: the first argument picks a command from a fixed table, help
 * and version requests are answered here, and any other request runs the chosen command with an
 * Invocation bundling the arguments and streams. Error and other exceptions thrown along the way
 * are caught, printed as one line on err with a hint of the help to read, and turned into the exit
 * status.
 */
#include "Cli.h"

#include "dsp/Simd.h"

#include <juce_core/juce_core.h>

#include <iostream>
#include <map>

namespace ostra::cli
{
namespace
{
    // Pairs a command's entry point with the usage text printed for `ostra help NAME` or `ostra
    // NAME --help`.
    struct Command
    {
        int (*run) (const Invocation&);
        std::string usage;
    };

    // Built on the first call and kept for the program's life, so each help text is assembled
    // once.
    const std::map<std::string, Command>& commands()
    {
        static const std::map<std::string, Command> list {
            { "render", { renderCommand, renderHelp() } },
            { "analyze", { analyzeCommand, analyzeHelp() } },
            { "params", { paramsCommand, paramsHelp() } },
            { "presets", { presetsCommand, presetsHelp() } },
            { "state", { stateCommand, stateHelp() } },
            { "plot", { plotCommand, plotHelp() } },
            { "snapshot", { snapshotCommand, snapshotHelp() } },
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

    // Scans every argument, so `ostra render a.wav --help` prints render's usage instead of
    // rendering.
    bool asksForHelp (const std::vector<std::string>& args)
    {
        return std::find (args.begin(), args.end(), "--help") != args.end() || std::find (args.begin(), args.end(), "-h") != args.end();
    }
} // namespace

int run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool isTerminal, std::istream* in)
{
    const auto name = args.empty() ? std::string() : args[0];
    // Until a command is recognised, failures point at the general help; once it is found the hint
    // names that command.
    std::string hint = "ostra help";

    try
    {
        if (name.empty() || name == "--help" || name == "-h" || name == "help")
        {
            // `ostra help render` prints render's usage to out; later arguments are ignored, and
            // an unknown name is a usage error with status 2.
            if (name == "help" && args.size() > 1)
            {
                const auto found = commands().find (args[1]);

                if (found == commands().end())
                    throw Error ("no command \"" + args[1] + "\"", 2);

                out << found->second.usage;
                return 0;
            }

            // A bare `ostra` prints the overview on err and exits 2, whereas an explicit help
            // request prints it on out and succeeds.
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

        // The Invocation holds only references, which stay valid because it lives just for this
        // call; "-" reads std::cin when no input stream was given.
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
