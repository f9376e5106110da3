/*
 * Lists every parameter of a freshly built PluginProcessor, in the order getParameters returns
 * them, either as aligned text columns or as one JSON array. paramsHelp builds its usage line from
 * the same option table that paramsCommand parses. For each parameter, the range, step and default
 * come from its normalisable range. Items are filled only for choice parameters; any other kind
 * prints an empty list.
 */
#include "Cli.h"
#include "Json.h"
#include "Options.h"
#include "ParameterText.h"

namespace ostra::cli
{
namespace
{
    const Options::Declaration paramsOptions[] = { { "--json", Options::Kind::flag } };
} // namespace

std::string paramsHelp()
{
    return Options::usageLine ("usage: ostra params", paramsOptions) + "\nThe " + std::to_string (params::count)
           + " parameters in host order: ID, name, kind, range, step, default, unit and items.\n";
}

int paramsCommand (const Invocation& call)
{
    const Options options (call.args, paramsOptions);
    // Takes no positional arguments, only the options declared above.
    options.expectPositional (0, 0, "");
    const auto asJson = options.has ("--json");

    PluginProcessor processor;
    std::string list;

    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto& range = parameter->getNormalisableRange();
        // The stored default is normalised to 0..1, and convertFrom0to1 turns it into plain units:
        // on a linear 0..800 range, 0.25 gives 200.
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        juce::StringArray items;

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            items = choice->choices;

        if (asJson)
        {
            std::string itemList;

            for (const auto& item : items)
                itemList += (itemList.empty() ? "" : ",") + json::text (item.toStdString());

            // The array is built one element at a time. The first element opens it with "[", later
            // ones are preceded by ",\n ", and the closing "]" is written after the loop.
            list += std::string (list.empty() ? "[" : ",\n ") + "{\"index\":" + std::to_string (p->getParameterIndex())
                    + ",\"id\":" + json::text (parameter->paramID.toStdString()) + ",\"name\":" + json::text (parameter->getName (100).toStdString())
                    + ",\"kind\":" + json::text (kindOf (*parameter).toStdString()) + ",\"min\":" + json::number (range.start)
                    + ",\"max\":" + json::number (range.end) + ",\"step\":" + json::number (range.interval)
                    + ",\"default\":" + json::number (defaultValue) + ",\"unit\":" + json::text (parameter->getLabel().toStdString())
                    + ",\"items\":[" + itemList + "]}";
        }
        else
        {
            const auto rangeText = juce::String (json::number (range.start) + ".." + json::number (range.end));
            // paddedRight only pads and never truncates, so a field wider than its column pushes
            // the rest of the row right. The default goes through the parameter's own getText
            // here, while the JSON gives the plain number.
            call.out << juce::String (p->getParameterIndex()).paddedLeft (' ', 2) << "  " << parameter->paramID.paddedRight (' ', 11)
                     << parameter->getName (100).paddedRight (' ', 20) << kindOf (*parameter).paddedRight (' ', 8) << rangeText.paddedRight (' ', 14)
                     << ("step " + juce::String (json::number (range.interval))).paddedRight (' ', 12)
                     << ("default " + parameter->getText (parameter->getDefaultValue(), 100)).paddedRight (' ', 18)
                     << parameter->getLabel().paddedRight (' ', 5) << items.joinIntoString (", ") << "\n";
        }
    }

    if (asJson)
        call.out << list << "]\n";

    // Bad arguments surface as exceptions from Options, so reaching this point always means
    // success.
    return 0;
}
} // namespace ostra::cli
