#pragma once

#include <filesystem>

namespace ostra::cli
{
/** Ctrl+C, SIGTERM or SIGHUP (Ctrl+C, Ctrl+Break or closing the console on Windows): every
    temporary output file being written is removed, and the program exits at once with 128 + the
    signal number (130, 143, 129). Installed by the ostra program, not by the library. */
void installInterruptHandlers();

/** Registers a temporary file for removal on interruption; returns a slot for release, or -1
    when every slot is taken (the file is then only removed the ordinary way). */
int registerTemporaryFile (const std::filesystem::path& path) noexcept;

/** The file is gone or committed: no longer to be removed on interruption. */
void releaseTemporaryFile (int slot) noexcept;
} // namespace ostra::cli
