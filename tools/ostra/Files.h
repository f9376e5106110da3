#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace ostra::cli
{
namespace fs = std::filesystem;

/** The path an argument names. Arguments are bytes: on Linux a file name need not be UTF-8, and
    is used as given; on Windows arguments arrive as UTF-8 (see Main.cpp). */
fs::path pathFromArgument (const std::string& argument);

/** A path as text for messages: its bytes on Linux, UTF-8 on Windows. */
std::string displayName (const fs::path& path);

/** True for "-": standard input where a file is read, standard output where one is written. */
bool isStandardStream (const fs::path& path);

/** True when a and b are the same file: the same device and inode where both exist, else the
    same path once symlinks, "." and ".." are resolved; "-" is only ever the same as "-". */
bool sameFile (const fs::path& a, const fs::path& b);

/** What a command writes, for the check that it does not replace a file of another kind. */
enum class Content
{
    audio,
    state,
    csv,
    png
};

/** What an existing file holds, judged by its first bytes: "WAV audio" (or another container
    ostra reads), "a state" (the plug-in's blob, or the XML `ostra state show` prints), "CSV text",
    "a PNG picture"; empty when it is none of these (or cannot be read). */
std::string describeContent (const fs::path& path);

/** Throws Error unless an existing target may be replaced by a file holding what: one the user
    may not write (or that grants writing to nobody) is refused, status 1; one holding another kind
    of content is refused unless force, status 2. A missing target, one of unknown content and "-"
    (standard output) pass. role names it in the message ("the output"). */
void checkReplaceable (const fs::path& target, Content what, bool force, const std::string& role);

/** Reads a whole file ("-": all of standard input); throws Error naming the file and the problem. */
std::string readWholeFile (const fs::path& path, const std::string& what, std::istream* standardInput = nullptr);

/** Standard input copied whole into a temporary file (libsndfile needs to seek in what it reads),
    which goes when this does, or when the program is interrupted. */
class SpooledInput
{
public:
    /** Reads in to its end; throws Error when the temporary file cannot be written. */
    explicit SpooledInput (std::istream& in);
    ~SpooledInput();

    SpooledInput (const SpooledInput&) = delete;
    SpooledInput& operator= (const SpooledInput&) = delete;

    const fs::path& path() const noexcept { return file; }

private:
    fs::path file;
    int cleanupSlot = -1;
};

/** Throws Error ("cannot read WHAT NAME: no such file" or "... is a folder") unless path is a
    readable regular file (or a link to one). */
void requireFile (const fs::path& path, const std::string& what);

/** The file that replaces another only once it is complete. It is written under a hidden name
    beside its target (".NAME.ostra-XXXXXX.part", never an audio extension), so that a failure,
    an interruption or even a kill leaves the target as it was and nothing that looks like a
    result. On commit an existing target keeps its permission bits, and a symlink stays a link:
    the file it points to is replaced. The target "-" is standard output: the file is written in
    the temporary folder and copied to out, whole, on commit. */
class OutputFile
{
public:
    /** Claims a temporary file beside target; throws Error when its folder cannot be written, or
        for "-" without out. */
    explicit OutputFile (const fs::path& target, std::ostream* out = nullptr);

    /** Removes the temporary file unless it was committed. */
    ~OutputFile();

    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

    /** Where to write now. */
    const fs::path& temporary() const noexcept { return temporaryPath; }

    /** The target as the user named it. */
    const fs::path& target() const noexcept { return given; }

    /** Writes bytes to the temporary file; throws Error when they cannot be written. */
    void write (const void* data, size_t size);

    /** Moves the written file into place; throws Error when it cannot be replaced. */
    void commit();

private:
    fs::path given, destination, temporaryPath;
    std::ostream* standardOutput = nullptr;
    int cleanupSlot = -1;
    bool committed = false;
};
} // namespace ostra::cli
