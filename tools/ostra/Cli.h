#pragma once

#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostra::cli
{
/** A problem with the command or its input: printed as one line after "ostra: ", with a hint of
    the help to read; exit status 1, or 2 for a command used wrongly. */
struct Error : std::runtime_error
{
    explicit Error (const std::string& message, int exitCode = 1)
        : std::runtime_error (message), status (exitCode) {}

    int status;
};

/** Runs "ostra ARGS..." (arguments as bytes, without the program name); returns the exit status.
    Output goes to out, errors, warnings, progress and summaries to err; isTerminal tells whether
    err is a terminal that can show progress. A file named "-" is read from in (std::cin when
    null) or written to out. */
int run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool isTerminal = false, std::istream* in = nullptr);

/** What a command receives: its arguments (the command's name first), where to read "-" from and
    where to write. */
struct Invocation
{
    const std::vector<std::string>& args;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool isTerminal;
};

/** Each command's help, made from the options it declares (the manual page is made from these). */
std::string renderHelp();
std::string analyzeHelp();
std::string paramsHelp();
std::string presetsHelp();
std::string stateHelp();
std::string snapshotHelp();
std::string plotHelp();

int renderCommand (const Invocation& call);
int analyzeCommand (const Invocation& call);
int paramsCommand (const Invocation& call);
int presetsCommand (const Invocation& call);
int stateCommand (const Invocation& call);
int snapshotCommand (const Invocation& call);
int plotCommand (const Invocation& call);
} // namespace ostra::cli
