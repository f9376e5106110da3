#include "Files.h"

#include "Cli.h"
#include "Interrupts.h"

#include <juce_core/juce_core.h>

#include <fstream>
#include <random>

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

bool sameFile (const fs::path& a, const fs::path& b)
{
    std::error_code ea, eb, e;

    if (fs::exists (a, ea) && fs::exists (b, eb))
        return fs::equivalent (a, b, e);

    const auto ca = fs::weakly_canonical (fs::absolute (a), ea);
    const auto cb = fs::weakly_canonical (fs::absolute (b), eb);
    return ! ea && ! eb && ca == cb;
}

void requireFile (const fs::path& path, const std::string& what)
{
    std::error_code error;
    const auto status = fs::status (path, error);

    if (! fs::exists (status))
        throw Error ("cannot read " + what + displayName (path) + ": no such file");

    if (fs::is_directory (status))
        throw Error ("cannot read " + what + displayName (path) + ": it is a folder, not a file");
}

std::string readWholeFile (const fs::path& path, const std::string& what)
{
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

        for (int hops = 0; hops < 40; ++hops)
        {
            std::error_code error;

            if (! fs::is_symlink (result, error))
                return result;

            auto next = fs::read_symlink (result, error);

            if (error)
                return result;

            result = next.is_absolute() ? next : result.parent_path() / next;
        }

        throw Error ("cannot write " + displayName (path) + ": too many levels of symbolic links");
    }

    std::string randomSuffix()
    {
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
        const auto fd = ::open (path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);

        if (fd < 0)
            return false;

        ::close (fd);
#endif
        return true;
    }
} // namespace

OutputFile::OutputFile (const fs::path& target)
    : given (target), destination (throughLinks (target))
{
    if (given.empty())
        throw Error ("cannot write to an empty file name");

    std::error_code error;

    if (fs::is_directory (destination, error))
        throw Error ("cannot write " + displayName (given) + ": it is a folder");

    const auto folder = destination.has_parent_path() ? destination.parent_path() : fs::path (".");

    if (! fs::is_directory (folder, error))
        throw Error ("cannot write " + displayName (given) + ": no such folder " + displayName (folder));

    for (int attempt = 0; attempt < 20 && temporaryPath.empty(); ++attempt)
    {
        auto candidate = folder / ("." + destination.filename().string() + ".ostra-" + randomSuffix() + ".part");

        if (createExclusively (candidate))
            temporaryPath = candidate;
        else if (errno != EEXIST)
            throw Error ("cannot write " + displayName (given) + ": " + std::strerror (errno));
    }

    if (temporaryPath.empty())
        throw Error ("cannot write " + displayName (given) + ": no temporary file could be made beside it");

    cleanupSlot = registerTemporaryFile (temporaryPath);
}

OutputFile::~OutputFile()
{
    if (! committed)
    {
        std::error_code error;
        fs::remove (temporaryPath, error);
    }

    releaseTemporaryFile (cleanupSlot);
}

void OutputFile::write (const void* data, size_t size)
{
    std::ofstream out (temporaryPath, std::ios::binary | std::ios::trunc);
    out.write (static_cast<const char*> (data), (std::streamsize) size);
    out.flush();

    if (! out)
        throw Error ("cannot write " + displayName (given) + ": the disk may be full");
}

void OutputFile::commit()
{
    std::error_code error;

    // An existing file keeps the permissions the user gave it.
    const auto existing = fs::status (destination, error);

    if (! error && fs::is_regular_file (existing))
        fs::permissions (temporaryPath, existing.permissions(), fs::perm_options::replace, error);

    fs::rename (temporaryPath, destination, error);

    if (error)
        throw Error ("cannot write " + displayName (given) + ": " + error.message());

    committed = true;
}
} // namespace ostra::cli
