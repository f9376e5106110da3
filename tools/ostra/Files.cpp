/*
 * Path and file helpers for the command line: turning argument bytes into paths, treating "-" as
 * the standard streams, recognising what an existing file holds, reading whole inputs and writing
 * outputs through temporary files. SpooledInput copies standard input into a temporary file that
 * can be opened by path. OutputFile writes into a hidden temporary file beside the real
 * destination (after following symlinks) and, on commit, renames it over the destination, or for
 * "-" copies it to standard output. Each temporary file is registered with registerTemporaryFile
 * and released in the destructor, which also deletes it unless commit moved it into place; the
 * order of calls is construct, write, commit.
 */
#include "Files.h"

#include "Cli.h"
#include "Interrupts.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#if JUCE_WINDOWS
    #include <fcntl.h>
    #include <io.h>
    #include <sys/stat.h>
#else
    #include <fcntl.h>
    #include <sys/stat.h>
    #include <unistd.h>
#endif

namespace ostra::cli
{
fs::path pathFromArgument (const std::string& argument)
{
#if JUCE_WINDOWS
    // Arguments arrive as UTF-8 bytes; on Windows they become wide characters so names outside
    // ASCII open correctly, elsewhere the bytes are the path as is.
    return fs::path (juce::String::fromUTF8 (argument.c_str()).toWideCharPointer());
#else
    return fs::path (argument);
#endif
}

std::string displayName (const fs::path& path)
{
#if JUCE_WINDOWS
    return juce::String (path.wstring().c_str()).toStdString();
#else
    return path.string();
#endif
}

bool isStandardStream (const fs::path& path)
{
    return path == "-";
}

bool sameFile (const fs::path& a, const fs::path& b)
{
    std::error_code ea, eb, e;

    // "-" equals only another "-"; comparing it as a real path would match a file literally named
    // "-".
    if (isStandardStream (a) || isStandardStream (b))
        return isStandardStream (a) && isStandardStream (b);

    // When both exist, equivalence catches hard links and different spellings of one file; an
    // error from equivalent counts as different.
    if (fs::exists (a, ea) && fs::exists (b, eb))
        return fs::equivalent (a, b, e);

    // An output that does not exist yet is compared by its resolved absolute spelling, so
    // "a/../b.wav" and "b.wav" match; any resolution error counts as different.
    const auto ca = fs::weakly_canonical (fs::absolute (a), ea);
    const auto cb = fs::weakly_canonical (fs::absolute (b), eb);
    return ! ea && ! eb && ca == cb;
}

void requireFile (const fs::path& path, const std::string& what)
{
    std::error_code error;
    // The error is not checked: a failed status reads as nonexistent and gives "no such file";
    // other non-folder kinds pass.
    const auto status = fs::status (path, error);

    if (! fs::exists (status))
        throw Error ("cannot read " + what + displayName (path) + ": no such file");

    if (fs::is_directory (status))
        throw Error ("cannot read " + what + displayName (path) + ": it is a folder, not a file");
}

namespace
{
    bool startsWith (const std::string& bytes, const char* prefix, size_t at = 0)
    {
        const auto length = std::strlen (prefix);
        return bytes.size() >= at + length && bytes.compare (at, length, prefix) == 0;
    }

    /** The container an audio file's first bytes name, or nothing. */
    std::optional<std::string> audioContainer (const std::string& head)
    {
        const auto byte = [&head] (size_t i)
        { return i < head.size() ? (uint8_t) head[i] : 0; };

        if ((startsWith (head, "RIFF") || startsWith (head, "RIFX")) && startsWith (head, "WAVE", 8))
            return "WAV";
        if (startsWith (head, "RF64") || startsWith (head, "BW64"))
            return "RF64";
        if (startsWith (head, "riff") && byte (4) == 0x2e && byte (5) == 0x91 && byte (6) == 0xcf && byte (7) == 0x11)
            return "W64";
        if (startsWith (head, "FORM") && (startsWith (head, "AIFF", 8) || startsWith (head, "AIFC", 8)))
            return "AIFF";
        if (startsWith (head, "caff"))
            return "CAF";
        if (startsWith (head, "fLaC"))
            return "FLAC";
        if (startsWith (head, "OggS"))
            return "Ogg";
        // An ID3 tag, or an MPEG audio frame's sync word with a valid layer.
        if (startsWith (head, "ID3") || (byte (0) == 0xff && (byte (1) & 0xe0) == 0xe0 && (byte (1) & 0x06) != 0))
            return "MP3";

        return std::nullopt;
    }
} // namespace

std::string describeContent (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    std::string head (4096, '\0');
    in.read (head.data(), (std::streamsize) head.size());
    // Only the first 4096 bytes are examined; an unreadable or missing file leaves head empty, and
    // the function then returns an empty string.
    head.resize ((size_t) std::max<std::streamsize> (0, in.gcount()));

    if (startsWith (head, "\x89PNG\r\n\x1a\n"))
        return "a PNG picture";

    // JUCE's binary wrapper around a state's XML ("VC2!"), or the XML `ostra state show` prints.
    if (startsWith (head, "VC2!") || (head.find_first_not_of (" \t\r\n") != std::string::npos && head[head.find_first_not_of (" \t\r\n")] == '<' && head.find ("<OstraState") != std::string::npos))
        return "a state";

    if (const auto container = audioContainer (head))
        return *container + " audio";

    // Text whose first two lines hold the same number of commas, at least one.
    std::istringstream lines (head);
    std::string first, second;

    if (head.find ('\0') == std::string::npos && std::getline (lines, first) && std::getline (lines, second))
    {
        const auto commas = std::count (first.begin(), first.end(), ',');

        if (commas > 0 && std::count (second.begin(), second.end(), ',') == commas)
            return "CSV text";
    }

    // An empty answer means the content is unknown, and checkReplaceable then lets the file be
    // replaced.
    return {};
}

void checkReplaceable (const fs::path& target, Content what, bool force, const std::string& role)
{
    std::error_code error;
    const auto status = fs::status (target, error);

    // Standard output, files that cannot be inspected, missing files and anything not a regular
    // file are left for the writer to report.
    if (target == "-" || error || ! fs::is_regular_file (status))
        return;

#if JUCE_WINDOWS
    const auto writable = (status.permissions() & fs::perms::owner_write) != fs::perms::none;
#else
    // Root may write anything, but a file that grants writing to nobody was protected on purpose.
    const auto writable = ::access (target.c_str(), W_OK) == 0 && (status.permissions() & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) != fs::perms::none;
#endif

    if (! writable)
        throw Error ("cannot write " + displayName (target) + ": it is read-only");

    // The Content value picks the entry by its position, giving the kind named in the refusal.
    static const char* const names[] = { "audio", "a state", "CSV text", "a PNG picture" };
    const auto held = describeContent (target);
    const std::string wanted = names[(int) what];

    // "WAV audio" is audio, whichever container the new file has.
    const auto sameKind = what == Content::audio ? held.size() > 6 && held.compare (held.size() - 6, 6, " audio") == 0 : held == wanted;

    // --force skips only this content check; a read-only file was refused above regardless.
    if (! force && ! held.empty() && ! sameKind)
        throw Error (role + " " + displayName (target) + " holds " + held + ", not " + wanted + ": give another name, or --force to replace it", 2);
}

std::string readWholeFile (const fs::path& path, const std::string& what, std::istream* standardInput)
{
    if (isStandardStream (path))
    {
        if (standardInput == nullptr)
            throw Error ("cannot read " + what + "from standard input here");

        // Reads to the end of input; end of input is not a failure, only bad() marks a read error.
        std::string bytes ((std::istreambuf_iterator<char> (*standardInput)), std::istreambuf_iterator<char>());

        if (standardInput->bad())
            throw Error ("cannot read " + what + "from standard input");

        return bytes;
    }

    // Checked first so a missing file or a folder gets its own message rather than an errno text.
    requireFile (path, what);
    std::ifstream in (path, std::ios::binary);
    std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    if (in.bad() || ! in.is_open())
        throw Error ("cannot read " + what + displayName (path) + ": " + std::strerror (errno));

    return bytes;
}

namespace
{
    /** The file a write to path ends in: path itself, or what its chain of symlinks points to. */
    fs::path throughLinks (const fs::path& path)
    {
        auto result = path;

        // Relative link targets are resolved against the link's folder: dir/out.wav pointing to
        // ../mix/out.wav becomes dir/../mix/out.wav; after 40 hops the chain is refused.
        for (int hops = 0; hops < 40; ++hops)
        {
            std::error_code error;

            if (! fs::is_symlink (result, error))
                return result;

            auto next = fs::read_symlink (result, error);

            // An unreadable link is treated as the file itself.
            if (error)
                return result;

            result = next.is_absolute() ? next : result.parent_path() / next;
        }

        throw Error ("cannot write " + displayName (path) + ": too many levels of symbolic links");
    }

    std::string randomSuffix()
    {
        // One generator is seeded once per process and shared, hence the mutex; each call draws 8
        // characters from 36 letters and digits.
        static std::mt19937_64 rng (std::random_device {}() ^ (uint64_t) juce::Time::getHighResolutionTicks());
        static std::mutex mutex;
        const std::scoped_lock lock (mutex);
        const char* letters = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::string s;

        for (int i = 0; i < 8; ++i)
            s += letters[rng() % 36];

        return s;
    }

    /** Creates path, failing if it exists; true when it was created. */
    bool createExclusively (const fs::path& path)
    {
#if JUCE_WINDOWS
        const auto fd = _wopen (path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);

        if (fd < 0)
            return false;

        _close (fd);
#else
        // O_EXCL makes creation fail when the name exists, so two runs never claim the same file;
        // errno is left for the caller to inspect.
        const auto fd = ::open (path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);

        if (fd < 0)
            return false;

        ::close (fd);
#endif
        return true;
    }

    /** Creates ".NAME.ostra-XXXXXX.part" in folder, a name no other run takes; what names the
        file in messages. */
    fs::path claimTemporary (const fs::path& folder, const std::string& name, const std::string& what)
    {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            // For "out.wav" this yields something like ".out.wav.ostra-k3x9a0qz.part" in the same
            // folder.
            auto candidate = folder / ("." + name + ".ostra-" + randomSuffix() + ".part");

            if (createExclusively (candidate))
                return candidate;

            // Only a name collision is retried; any other failure ends at once, and 20 collisions
            // in a row give up.
            if (errno != EEXIST)
                throw Error ("cannot write " + what + ": " + std::strerror (errno));
        }

        throw Error ("cannot write " + what + ": no temporary file could be made beside it");
    }
} // namespace

SpooledInput::SpooledInput (std::istream& in)
{
    std::error_code error;
    file = claimTemporary (fs::temp_directory_path (error), "standard-input", "standard input");
    cleanupSlot = registerTemporaryFile (file);
    // The file is reopened by path after claimTemporary created it empty.
    std::ofstream copy (file, std::ios::binary | std::ios::trunc);

    // An empty input leaves the stream failed without anything to copy: that is for the reader to say.
    if (in.peek() != std::char_traits<char>::eof())
        copy << in.rdbuf();

    copy.flush();

    // A constructor that throws runs no destructor, so the temporary file is removed and its slot
    // released here.
    if (! copy || in.bad())
    {
        fs::remove (file, error);
        releaseTemporaryFile (cleanupSlot);
        throw Error ("cannot read standard input: the temporary folder may be full");
    }
}

SpooledInput::~SpooledInput()
{
    std::error_code error;
    fs::remove (file, error);
    releaseTemporaryFile (cleanupSlot);
}

OutputFile::OutputFile (const fs::path& target, std::ostream* out)
    : given (target), standardOutput (out)
{
    // An empty name would put the temporary file beside nothing, so it is refused before anything
    // is created.
    if (given.empty())
        throw Error ("cannot write to an empty file name");

    std::error_code error;

    if (isStandardStream (given))
    {
        if (standardOutput == nullptr)
            throw Error ("cannot write to standard output here");

        // Standard output is staged in the system's temporary folder and sent whole by commit, so
        // a failed run writes nothing to it.
        temporaryPath = claimTemporary (fs::temp_directory_path (error), "standard-output", "standard output");
        cleanupSlot = registerTemporaryFile (temporaryPath);
        return;
    }

    // Writing beside the resolved file makes the rename replace the symlink's target, leaving the
    // link itself in place.
    destination = throughLinks (target);

    if (fs::is_directory (destination, error))
        throw Error ("cannot write " + displayName (given) + ": it is a folder");

    // A bare name such as "out.wav" has no parent, so the current folder holds the temporary file.
    const auto folder = destination.has_parent_path() ? destination.parent_path() : fs::path (".");

    if (! fs::is_directory (folder, error))
        throw Error ("cannot write " + displayName (given) + ": no such folder " + displayName (folder));

    temporaryPath = claimTemporary (folder, destination.filename().string(), displayName (given));
    cleanupSlot = registerTemporaryFile (temporaryPath);
}

OutputFile::~OutputFile()
{
    // Runs that fail or throw before commit leave the destination untouched and the partial file
    // deleted.
    if (! committed)
    {
        std::error_code error;
        fs::remove (temporaryPath, error);
    }

    releaseTemporaryFile (cleanupSlot);
}

void OutputFile::write (const void* data, size_t size)
{
    // Each call truncates, so only the bytes of the last call reach the destination; callers pass
    // the whole content at once.
    std::ofstream out (temporaryPath, std::ios::binary | std::ios::trunc);
    out.write (static_cast<const char*> (data), (std::streamsize) size);
    out.flush();

    if (! out)
        throw Error ("cannot write " + displayName (given) + ": the disk may be full");
}

void OutputFile::commit()
{
    std::error_code error;

    // Standard output gets the file whole, once it is complete; the temporary file then goes.
    if (isStandardStream (given))
    {
        std::ifstream in (temporaryPath, std::ios::binary);

        if (in.peek() != std::char_traits<char>::eof())
            *standardOutput << in.rdbuf();

        standardOutput->flush();

        if (! *standardOutput)
            throw Error ("cannot write to standard output");

        // committed stays false here, so the destructor deletes the temporary copy.
        return;
    }

    // An existing file keeps the permissions the user gave it.
    const auto existing = fs::status (destination, error);

    // A new file keeps the permissions it was created with, 0666 narrowed by the umask on POSIX.
    if (! error && fs::is_regular_file (existing))
        fs::permissions (temporaryPath, existing.permissions(), fs::perm_options::replace, error);

    // The temporary file sits in the destination's folder, so the rename moves the finished file
    // into place rather than copying it.
    fs::rename (temporaryPath, destination, error);

    if (error)
        throw Error ("cannot write " + displayName (given) + ": " + error.message());

    committed = true;
}
} // namespace ostra::cli
