#pragma once

#include <juce_core/juce_core.h>

#include <ostream>
#include <stdexcept>

namespace ostra::cli
{
/** A problem with the command or its input: printed as one line, exit status 1 (2 for usage). */
struct Error : std::runtime_error
{
    explicit Error (const juce::String& message, int exitCode = 1)
        : std::runtime_error (message.toStdString()), status (exitCode) {}

    int status;
};

/** Runs "ostra <args>"; returns the exit status. Normal output goes to out, errors to err. */
int run (const juce::StringArray& args, std::ostream& out, std::ostream& err);

int renderCommand (const juce::StringArray& args, std::ostream& out, std::ostream& err);
int paramsCommand (const juce::StringArray& args, std::ostream& out);
int stateCommand (const juce::StringArray& args, std::ostream& out);
int snapshotCommand (const juce::StringArray& args, std::ostream& out);
} // namespace ostra::cli
