#include "Cli.h"
#include "ParameterText.h"

namespace ostra::cli
{
int paramsCommand (const juce::StringArray& args, std::ostream& out)
{
    const auto json = args.contains ("--json");

    if (args.size() > (json ? 2 : 1))
        throw Error ("usage: ostra params [--json]", 2);

    PluginProcessor processor;
    juce::Array<juce::var> list;

    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto& range = parameter->getNormalisableRange();
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        juce::StringArray items;

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            items = choice->choices;

        if (json)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("index", p->getParameterIndex());
            object->setProperty ("id", parameter->paramID);
            object->setProperty ("name", parameter->getName (100));
            object->setProperty ("kind", kindOf (*parameter));
            object->setProperty ("min", range.start);
            object->setProperty ("max", range.end);
            object->setProperty ("step", range.interval);
            object->setProperty ("default", defaultValue);
            object->setProperty ("unit", parameter->getLabel());

            juce::Array<juce::var> itemList;
            for (const auto& item : items)
                itemList.add (item);

            object->setProperty ("items", itemList);
            list.add (juce::var (object));
        }
        else
        {
            out << juce::String (p->getParameterIndex()).paddedLeft (' ', 2) << "  " << parameter->paramID.paddedRight (' ', 11)
                << parameter->getName (100).paddedRight (' ', 20) << kindOf (*parameter).paddedRight (' ', 8)
                << (juce::String (range.start) + ".." + juce::String (range.end)).paddedRight (' ', 14)
                << ("step " + juce::String (range.interval)).paddedRight (' ', 12)
                << ("default " + parameter->getText (parameter->getDefaultValue(), 100)).paddedRight (' ', 18)
                << parameter->getLabel().paddedRight (' ', 5) << items.joinIntoString (", ") << "\n";
        }
    }

    if (json)
        out << juce::JSON::toString (list).toStdString() << "\n";

    return 0;
}
} // namespace ostra::cli
