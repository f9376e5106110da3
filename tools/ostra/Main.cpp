#include "Cli.h"
#include "Interrupts.h"

#include <juce_events/juce_events.h>

#include <iostream>

#if JUCE_WINDOWS
    #include <fcntl.h>
    #include <io.h>
    #include <windows.h>
    // shellapi.h needs windows.h first
    #include <shellapi.h>
#else
    #include <unistd.h>
#endif

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    ostra::cli::installInterruptHandlers();
    std::vector<std::string> args;

#if JUCE_WINDOWS
    // Windows hands the arguments over in UTF-16; the commands take UTF-8.
    juce::ignoreUnused (argc, argv);
    int count = 0;

    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            args.push_back (juce::String (wide[i]).toStdString());

        LocalFree (wide);
    }

    const auto terminal = _isatty (_fileno (stderr)) != 0;

    // "-" carries audio, states and pictures: bytes, not text with its line ends translated.
    _setmode (_fileno (stdin), _O_BINARY);
    _setmode (_fileno (stdout), _O_BINARY);
#else
    // As bytes: a file name need not be UTF-8.
    for (int i = 1; i < argc; ++i)
        args.emplace_back (argv[i]);

    const auto terminal = isatty (STDERR_FILENO) != 0;
#endif

    return ostra::cli::run (args, std::cout, std::cerr, terminal);
}
