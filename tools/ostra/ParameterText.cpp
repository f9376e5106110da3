/*
 * Turns user text into plug-in parameter values. parseAssignment splits ID=VALUE, findParameter
 * looks the ID up and suggests the nearest known ID when it fails, and parsePlainValue reads the
 * value in the parameter's own units, as a number, a choice name or an on/off word.
 * applyAssignment chains those two and sets the parameter through its normalised value; rangeNote
 * reads the value the same way to describe what the range does to one outside it.
 */
#include "ParameterText.h"

#include "Cli.h"
#include "Json.h"

namespace ostra::cli
{
namespace
{
    // Levenshtein distance, ignoring case, kept in two rows of length y + 1: "gian" against "gain"
    // is 2.
    int editDistance (const juce::String& a, const juce::String& b)
    {
        const auto x = a.toLowerCase();
        const auto y = b.toLowerCase();
        std::vector<int> previous ((size_t) y.length() + 1), current ((size_t) y.length() + 1);

        for (int j = 0; j <= y.length(); ++j)
            previous[(size_t) j] = j;

        for (int i = 1; i <= x.length(); ++i)
        {
            current[0] = i;

            for (int j = 1; j <= y.length(); ++j)
            {
                const auto substitution = previous[(size_t) j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
                // The cheapest of deleting, inserting or substituting one character.
                current[(size_t) j] = std::min ({ previous[(size_t) j] + 1, current[(size_t) j - 1] + 1, substitution });
            }

            // After the swap, previous holds the row just finished, which is why the result is
            // read from previous.
            std::swap (previous, current);
        }

        return previous[(size_t) y.length()];
    }

    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty())
            return std::nullopt;

        const auto utf8 = trimmed.toStdString();
        char* end = nullptr;
        const auto value = std::strtod (utf8.c_str(), &end);

        // The whole trimmed text must be consumed and finite: "3 dB" and "1e999" are refused.
        if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }
} // namespace

Assignment parseAssignment (const juce::String& text)
{
    const auto equals = text.indexOfChar ('=');

    // Rejects text with no '=' (index -1), an empty ID (index 0), and an '=' as the last
    // character, which leaves no value.
    if (equals <= 0 || equals == text.length() - 1)
        throw Error (("expected ID=VALUE, got \"" + text + "\"").toStdString(), 2);

    return { text.substring (0, equals).trim(), text.substring (equals + 1).trim() };
}

juce::RangedAudioParameter& findParameter (PluginProcessor& processor, const juce::String& id)
{
    if (auto* parameter = processor.apvts.getParameter (id))
        return *parameter;

    // On a miss, gathers every ranged parameter's ID for the suggestion.
    juce::StringArray ids;

    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ids.add (ranged->paramID);

    throw Error (("unknown parameter \"" + id + "\" (did you mean \"" + closestOf (id, ids) + "\"?)").toStdString());
}

juce::String closestOf (const juce::String& text, const juce::StringArray& candidates)
{
    juce::String closest;
    int best = std::numeric_limits<int>::max();

    for (const auto& candidate : candidates)
    {
        // Strictly less, so among equally close candidates the first wins; with no candidates the
        // result is empty.
        if (const auto distance = editDistance (text, candidate); distance < best)
        {
            best = distance;
            closest = candidate;
        }
    }

    return closest;
}

juce::String kindOf (const juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "bool";

    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return "choice";

    return "float";
}

float parsePlainValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto trimmed = text.trim();

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        // Words are matched ignoring case; anything else falls through to the number reading
        // below, so "1" works too.
        for (const auto* on : { "on", "true", "yes" })
            if (trimmed.equalsIgnoreCase (on))
                return 1.0f;

        for (const auto* off : { "off", "false", "no" })
            if (trimmed.equalsIgnoreCase (off))
                return 0.0f;
    }

    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        // Choice names are tried before numbers; a number is returned as read, not rounded or
        // checked against the index range.
        for (int i = 0; i < choice->choices.size(); ++i)
            if (trimmed.equalsIgnoreCase (choice->choices[i]))
                return (float) i;

        if (const auto number = parseNumber (trimmed))
            return (float) *number;

        throw Error (("cannot read \"" + text + "\" for " + parameter.paramID + ": expected an index 0.."
                      + juce::String (choice->choices.size() - 1) + " or one of: " + choice->choices.joinIntoString (", "))
                         .toStdString());
    }

    if (const auto number = parseNumber (trimmed))
        return (float) *number;

    throw Error (("cannot read \"" + text + "\" for " + parameter.paramID + ": expected a number"
                  + (kindOf (parameter) == "bool" ? juce::String (" or on/off") : juce::String (" in ") + parameter.getLabel()))
                     .toStdString());
}

std::string rangeNote (const juce::RangedAudioParameter& parameter, const Assignment& assignment)
{
    const auto plain = parsePlainValue (parameter, assignment.value);
    const auto& range = parameter.getNormalisableRange();

    // A value inside the inclusive range needs no note, shown by an empty string.
    if (plain >= range.start && plain <= range.end)
        return {};

    const auto above = plain > range.end;
    const auto unit = parameter.getLabel().isEmpty() ? std::string() : " " + parameter.getLabel().toStdString();
    const auto normalised = parameter.convertTo0to1 (plain);
    // The round trip through the normalised value gives what the parameter will actually hold;
    // "gain=12" on a 0 to 10 dB range reads "gain=12 is above its maximum 10 dB; using 10".
    auto used = json::number (parameter.convertFrom0to1 (normalised));

    // A switch or a list also names the item it lands on.
    if (kindOf (parameter) == "choice")
        used += " (" + parameter.getText (normalised, 100).toStdString() + ")";
    else if (kindOf (parameter) == "bool")
        used += normalised >= 0.5f ? " (on)" : " (off)";

    return (assignment.id + "=" + assignment.value).toStdString() + " is " + (above ? "above its maximum " : "below its minimum ")
           + json::number (above ? range.end : range.start) + unit + "; using " + used;
}

void applyAssignment (PluginProcessor& processor, const Assignment& assignment)
{
    auto& parameter = findParameter (processor, assignment.id);
    const auto plain = parsePlainValue (parameter, assignment.value);
    // setValueNotifyingHost takes the normalised 0 to 1 value, so the plain value is converted
    // first.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
}
} // namespace ostra::cli
