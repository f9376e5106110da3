#include "Options.h"

#include <algorithm>

namespace ostra::cli
{
Options::Options (const std::vector<std::string>& args, std::initializer_list<Declaration> declarations)
    : command (args.empty() ? std::string() : args[0])
{
    for (size_t i = 1; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg.size() < 2 || arg.rfind ("--", 0) != 0)
        {
            words.push_back (arg);
            continue;
        }

        // --name=value is --name value.
        const auto equals = arg.find ('=');
        const auto name = arg.substr (0, equals);
        const auto declared = std::find_if (declarations.begin(), declarations.end(), [&name] (const Declaration& s)
                                            { return name == s.name; });

        if (declared == declarations.end())
            throw Error ("unknown option \"" + name + "\" for " + command, 2);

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

        while (declared->kind == Kind::values && i + 1 < args.size() && args[i + 1].rfind ("--", 0) != 0)
            list.push_back (args[++i]);
    }
}

std::optional<std::string> Options::value (const std::string& name) const
{
    const auto found = given.find (name);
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

    if (words.size() > max)
        throw Error ("unexpected argument \"" + words[max] + "\" for " + command, 2);
}

std::optional<int> Options::integer (const std::string& name, int min, int max) const
{
    const auto text = value (name);

    if (! text.has_value())
        return std::nullopt;

    const auto isNumber = ! text->empty() && text->size() < 10 && text->find_first_not_of ("0123456789") == std::string::npos;
    const auto number = isNumber ? std::stoi (*text) : -1;

    if (! isNumber || number < min || number > max)
        throw Error (name + " needs a whole number from " + std::to_string (min) + " to " + std::to_string (max) + ", got \"" + *text + "\"", 2);

    return number;
}
} // namespace ostra::cli
