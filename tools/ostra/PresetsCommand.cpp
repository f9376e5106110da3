#include "Cli.h"
#include "FactoryPresets.h"
#include "Options.h"

#include <algorithm>
#include <cstring>

namespace ostra::cli
{
std::string presetsHelp()
{
    return Options::usageLine ("usage: ostra presets", {})
           + "\n"
             "The factory presets, each with what it does: give one by name with --preset NAME\n"
             "to render, state save, plot and snapshot (quoted when it has spaces, in any case).\n";
}

int presetsCommand (const Invocation& call)
{
    const Options options (call.args, {});
    options.expectPositional (0, 0, "");

    // Compiled in from the table that makes the preset files, so it lists them wherever ostra runs.
    const auto& table = presets::factoryPresets();
    size_t width = 0;

    for (const auto& preset : table)
        width = std::max (width, std::strlen (preset.name));

    for (const auto& preset : table)
        call.out << preset.name << std::string (width + 2 - std::strlen (preset.name), ' ') << preset.description << "\n";

    return 0;
}
} // namespace ostra::cli
