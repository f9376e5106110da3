#include "Cli.h"

namespace ostra::cli
{
namespace
{
    const char* usage = "usage: ostra render --in IN --out OUT [--set ID=VALUE]... [--state FILE] [--bpm X] [--block N]\n"
                        "                    [--at SAMPLE:ID=VALUE]... [--levels FILE.csv] [--bits 16|24|32]\n"
                        "       ostra params [--json]\n"
                        "       ostra state show FILE\n"
                        "       ostra state save OUT [--set ID=VALUE]...\n"
                        "       ostra snapshot OUT.png [--state FILE] [--set ID=VALUE]... [--size WxH] [--audio IN]\n";
} // namespace

int run (const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    try
    {
        const auto command = args[0];

        if (command == "render")
            return renderCommand (args, out, err);

        if (command == "params")
            return paramsCommand (args, out);

        if (command == "state")
            return stateCommand (args, out);

        if (command == "snapshot")
            return snapshotCommand (args, out);

        if (command == "--help" || command == "-h" || command == "help")
        {
            out << usage;
            return 0;
        }

        err << (command.isEmpty() ? juce::String ("no command given") : "unknown command \"" + command + "\"") << "\n"
            << usage;
        return 2;
    }
    catch (const Error& e)
    {
        err << "ostra: " << e.what() << "\n";
        return e.status;
    }
    catch (const std::exception& e)
    {
        err << "ostra: " << e.what() << "\n";
        return 1;
    }
}
} // namespace ostra::cli
