/*
 * Implements ostra state. show loads a saved state or its XML into a throwaway processor, so input
 * the plug-in would reject fails here too, and then prints the XML. save starts a processor from
 * the defaults, a preset or a state file plus --set values, and writes its state blob to OUT or to
 * standard output. Any other action, or none, is an Error carrying 2.
 */
#include "Cli.h"
#include "Options.h"
#include "ParameterText.h"
#include "Session.h"
#include "state/StateBlob.h"

namespace ostra::cli
{
namespace
{
    using K = Options::Kind;
    const Options::Declaration saveOptions[] = { presetOption, stateOption, setOption, strictOption, { "--force", K::flag } };
} // namespace

std::string stateHelp()
{
    return "usage: ostra state show FILE                                  (- : standard input)\n"
           + Options::usageLine ("       ostra state save OUT", saveOptions)
           + "\n"
             "show prints the XML inside a saved state; save writes a state of the defaults (or of a\n"
             "factory preset, or a state file) with changes, for the plug-in, the standalone app and\n"
             "'ostra render --state'. An OUT that holds audio, CSV or a picture is replaced only with\n"
             "--force.\n";
}

int stateCommand (const Invocation& call)
{
    // With no action word the action is empty, which falls through to the final Error.
    const auto action = call.args.size() > 1 ? call.args[1] : std::string();

    if (action == "show")
    {
        const std::vector<std::string> rest (call.args.begin() + 1, call.args.end());
        const Options options (rest, {});
        options.expectPositional (1, 1, "a state FILE to show");
        const auto path = pathFromArgument (options.positional()[0]);

        // Through a processor of its own: what is shown is what the plug-in reads.
        const auto bytes = readWholeFile (path, "state ", &call.in);
        PluginProcessor processor;
        // loadStateBytes throws for bytes that are neither form. The XML printed is what readXml
        // finds inside a blob; otherwise the bytes themselves are parsed as XML text.
        loadStateBytes (processor, bytes, path);
        const auto xml = state::readXml (bytes.data(), (int) bytes.size());
        call.out << (xml != nullptr ? xml->toString() : juce::parseXML (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()))->toString()).toStdString();
        return 0;
    }

    if (action == "save")
    {
        const std::vector<std::string> rest (call.args.begin() + 1, call.args.end());
        const Options options (rest, saveOptions);
        options.expectPositional (1, 1, "an OUT file to save to");
        const auto target = pathFromArgument (options.positional()[0]);
        // The target is checked before the settings are read and prepared, so a refused OUT fails
        // before any state file or standard input is consumed.
        checkReplaceable (target, Content::state, options.has ("--force"), "the state");

        auto settings = ProcessorSettings::read (options);
        settings.prepare (call.err, &call.in);
        juce::MemoryBlock blob;
        // The blob comes from a temporary processor, which is built only after prepare has
        // validated every value.
        settings.makeProcessor()->getStateInformation (blob);

        OutputFile file (target, &call.out);
        file.write (blob.getData(), blob.getSize());
        file.commit();
        return 0;
    }

    throw Error ("state needs show FILE or save OUT", 2);
}
} // namespace ostra::cli
