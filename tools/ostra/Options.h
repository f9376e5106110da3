#pragma once

#include "Cli.h"

#include <initializer_list>
#include <map>
#include <optional>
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

    struct Declaration
    {
        const char* name;
        Kind kind;
    };

    /** Reads args[1...] (args[0] is the command); words not belonging to an option are positional. */
    Options (const std::vector<std::string>& args, std::initializer_list<Declaration> declarations);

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
