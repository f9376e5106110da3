#pragma once

#include "Cli.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostra::cli
{
/** The one reader of a command's options. Each option is a flag, takes one value, or takes values
    up to the next option (so that a shell glob after --in gives several inputs); a value may also
    follow an equals sign (--out=x.wav). Anything unknown, a missing value or a value given to a
    flag is an Error (status 2) naming the option. */
class Options
{
public:
    enum class Kind
    {
        flag,
        value,
        values
    };

    /** One option, as the reader takes it and the help shows it. */
    struct Declaration
    {
        const char* name;
        Kind kind;
        const char* argument = ""; ///< its value in the help ("FILE", "IN..."); empty for a flag
        const char* help = ""; ///< what it does, for a table of options: lines with '\n' between
        bool repeats = false; ///< a usage line shows it as given again and again ("[--set ID=VALUE]...")
        bool orPrevious = false; ///< a usage line shows it as the other choice to the one before ("--preset NAME | --state FILE")
    };

    /** Reads args[1...] (args[0] is the command); words not belonging to an option are positional. */
    Options (const std::vector<std::string>& args, std::span<const Declaration> declarations);

    Options (const std::vector<std::string>& args, std::initializer_list<Declaration> declarations)
        : Options (args, std::span<const Declaration> (declarations.begin(), declarations.size())) {}

    /** The options as a usage line lists them after start ("usage: ostra plot ... OUT.png"),
        wrapped a space past the command's name; ends with a newline. */
    static std::string usageLine (const std::string& start, std::span<const Declaration> declarations);

    /** A help's table of the options: each with its argument, then what it does, lined up. */
    static std::string table (std::span<const Declaration> declarations);

    bool has (const std::string& name) const { return given.count (name) > 0; }

    /** The option's last value, if it was given. */
    std::optional<std::string> value (const std::string& name) const;

    /** Every value given for the option, in order. */
    std::vector<std::string> values (const std::string& name) const;

    const std::vector<std::string>& positional() const noexcept { return words; }

    /** Throws Error (status 2) unless there are between min and max positional words. */
    void expectPositional (size_t min, size_t max, const std::string& what) const;

    /** The value as a whole number from min to max; throws Error naming the option otherwise. */
    std::optional<int> integer (const std::string& name, int min, int max) const;

private:
    std::string command;
    std::map<std::string, std::vector<std::string>> given;
    std::vector<std::string> words;
};
} // namespace ostra::cli
