/*
 * Parses a command's arguments against a list of declarations, and formats the same declarations
 * for help. The constructor files each option's values by name, in the order given, and every
 * other word as positional; value, values, integer and expectPositional then read only what it
 * stored. usageLine and table are static and share no state with a parsed instance.
 */
#include "Options.h"

#include <algorithm>

namespace ostra::cli
{
Options::Options (const std::vector<std::string>& args, std::span<const Declaration> declarations)
    : command (args.empty() ? std::string() : args[0])
{
    for (size_t i = 1; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Anything not starting with "--", such as "-" for a standard stream, is a positional
        // word.
        if (arg.size() < 2 || arg.rfind ("--", 0) != 0)
        {
            words.push_back (arg);
            continue;
        }

        // --name=value is --name value.
        const auto equals = arg.find ('=');
        // Without '=', equals is npos and the name is the whole argument.
        const auto name = arg.substr (0, equals);
        const auto declared = std::find_if (declarations.begin(), declarations.end(), [&name] (const Declaration& s)
                                            { return name == s.name; });

        if (declared == declarations.end())
            throw Error ("unknown option \"" + name + "\" for " + command, 2);

        // The entry is created even for a flag, so has() finds it; a flag given twice holds two
        // empty values.
        auto& list = given[name];

        if (declared->kind == Kind::flag)
        {
            if (equals != std::string::npos)
                throw Error (name + " takes no value", 2);

            list.push_back ({});
            continue;
        }

        if (equals != std::string::npos)
            list.push_back (arg.substr (equals + 1));
        else if (i + 1 >= args.size() || (args[i + 1].rfind ("--", 0) == 0 && args[i + 1].size() > 2))
            throw Error (name + " needs a value", 2);
        else
            list.push_back (args[++i]);

        // A values option keeps taking words up to the next one starting with "--": "--in a.wav
        // b.wav --out x" gives --in two values.
        while (declared->kind == Kind::values && i + 1 < args.size() && args[i + 1].rfind ("--", 0) != 0)
            list.push_back (args[++i]);
    }
}

std::string Options::usageLine (const std::string& start, std::span<const Declaration> declarations)
{
    // Continued lines start a space past the command's name.
    constexpr size_t width = 94;
    const auto command = start.find ("ostra ");
    const auto afterName = command == std::string::npos ? std::string::npos : start.find (' ', command + 6);
    // For "usage: ostra plot IN", the space after "plot" is at 17, so continued lines start 18
    // spaces in, under "IN"; with nothing after the name the indent is empty.
    const auto indent = std::string (afterName == std::string::npos ? 0 : afterName + 1, ' ');
    std::vector<std::string> items;

    for (const auto& d : declarations)
    {
        const auto option = std::string (d.name) + (*d.argument != 0 ? " " + std::string (d.argument) : "");

        // The alternative goes inside the previous item, before its last character: "[--preset
        // NAME]" becomes "[--preset NAME | --state FILE]".
        if (d.orPrevious && ! items.empty())
            items.back().insert (items.back().size() - 1, " | " + option);
        else
            items.push_back ("[" + option + "]" + (d.repeats ? "..." : ""));
    }

    auto text = start, line = start;

    for (const auto& item : items)
    {
        // Wraps when the item would pass 94 columns, but never on a line holding only the indent,
        // so an overlong item still gets a line of its own.
        if (line.size() + 1 + item.size() > width && line != indent)
        {
            text += "\n" + indent;
            line = indent;
        }
        else
        {
            text += " ";
            line += " ";
        }

        text += item;
        line += item;
    }

    return text + "\n";
}

std::string Options::table (std::span<const Declaration> declarations)
{
    // Two spaces in, the descriptions from the 23rd column.
    constexpr size_t column = 22;
    std::string text;

    for (const auto& d : declarations)
    {
        auto left = "  " + std::string (d.name) + (*d.argument != 0 ? " " + std::string (d.argument) : "");
        // "  --out FILE" is 12 characters, so 10 spaces bring its help to column 22; a left part
        // within two of the column or past it gets just two spaces.
        left += std::string (left.size() + 2 > column ? 2 : column - left.size(), ' ');
        std::string help = d.help;

        // Running to from == help.size() prints a line even for an empty help, and each '\n'
        // starts a new line indented by the full column.
        for (size_t from = 0; from <= help.size();)
        {
            const auto end = std::min (help.find ('\n', from), help.size());
            text += (from == 0 ? left : std::string (column, ' ')) + help.substr (from, end - from) + "\n";
            from = end + 1;
        }
    }

    return text;
}

std::optional<std::string> Options::value (const std::string& name) const
{
    const auto found = given.find (name);
    // The last one wins: "--out a --out b" gives "b"; a flag gives an empty string.
    return found == given.end() ? std::nullopt : std::optional<std::string> (found->second.back());
}

std::vector<std::string> Options::values (const std::string& name) const
{
    const auto found = given.find (name);
    return found == given.end() ? std::vector<std::string>() : found->second;
}

void Options::expectPositional (size_t min, size_t max, const std::string& what) const
{
    if (words.size() < min)
        throw Error (command + " needs " + what, 2);

    // Names the first word past the allowed count.
    if (words.size() > max)
        throw Error ("unexpected argument \"" + words[max] + "\" for " + command, 2);
}

std::optional<int> Options::integer (const std::string& name, int min, int max) const
{
    const auto text = value (name);

    if (! text.has_value())
        return std::nullopt;

    // Digits only, at most nine, so stoi cannot overflow, and a sign, a space or an empty value is
    // refused with the message below.
    const auto isNumber = ! text->empty() && text->size() < 10 && text->find_first_not_of ("0123456789") == std::string::npos;
    const auto number = isNumber ? std::stoi (*text) : -1;

    if (! isNumber || number < min || number > max)
        throw Error (name + " needs a whole number from " + std::to_string (min) + " to " + std::to_string (max) + ", got \"" + *text + "\"", 2);

    return number;
}
} // namespace ostra::cli
