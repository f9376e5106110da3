/*
 * Keeps a fixed table of temporary file paths that a signal or console handler deletes before
 * ending the process. registerTemporaryFile claims a free slot by compare-exchange, copies the
 * native path in, then marks the slot ready with a release store. The handler only unlinks slots
 * it reads as ready, with an acquire load, so it never sees a half-copied path.
 * releaseTemporaryFile hands a slot back once its file is gone or committed, and
 * installInterruptHandlers routes SIGINT, SIGTERM and SIGHUP, or console events on Windows, to
 * that handler.
 */
#include "Interrupts.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstring>

#if JUCE_WINDOWS
    #include <windows.h>
#else
    #include <csignal>
    #include <unistd.h>
#endif

namespace ostra::cli
{
namespace
{
    // Fixed storage: the handler may only touch memory that needs no allocation or lock.
    constexpr size_t numSlots = 64;
    constexpr size_t maxPath = 4096;

#if JUCE_WINDOWS
    using PathChar = wchar_t;
#else
    using PathChar = char;
#endif

    // A free slot may be claimed; beingFilled belongs to one registering thread while it copies
    // the path; only ready is acted on by the handler.
    enum : int
    {
        freeSlot,
        beingFilled,
        ready
    };

    std::array<std::array<PathChar, maxPath>, numSlots> paths {};
    // Value-initialised, so every slot starts at 0, which is freeSlot.
    std::array<std::atomic<int>, numSlots> slots {};

    void removeRegisteredFiles() noexcept
    {
        for (size_t i = 0; i < numSlots; ++i)
        {
            if (slots[i].load (std::memory_order_acquire) == ready)
            {
#if JUCE_WINDOWS
                DeleteFileW (paths[i].data());
#else
                ::unlink (paths[i].data());
#endif
            }
        }
    }

#if JUCE_WINDOWS
    BOOL WINAPI onConsoleEvent (DWORD event)
    {
        removeRegisteredFiles();
        // As a POSIX shell reports them: Ctrl+C or Ctrl+Break 130, the console closing 129.
        ExitProcess (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 130 : 129);
        return TRUE;
    }
#else
    void onSignal (int signalNumber)
    {
        removeRegisteredFiles();
        // _exit skips atexit handlers and stream flushing, which are not safe inside a signal
        // handler; SIGINT (2) gives status 130.
        _exit (128 + signalNumber);
    }
#endif
} // namespace

void installInterruptHandlers()
{
#if JUCE_WINDOWS
    SetConsoleCtrlHandler (onConsoleEvent, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);

    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
        sigaction (signalNumber, &action, nullptr);
#endif
}

int registerTemporaryFile (const std::filesystem::path& path) noexcept
{
    const auto& text = path.native();

    // A path of maxPath characters or more leaves no room for its terminator, so it is not
    // registered.
    if (text.size() >= maxPath)
        return -1;

    for (size_t i = 0; i < numSlots; ++i)
    {
        auto expected = (int) freeSlot;

        if (slots[i].compare_exchange_strong (expected, beingFilled))
        {
            // The copy includes the terminating null.
            std::memcpy (paths[i].data(), text.c_str(), (text.size() + 1) * sizeof (PathChar));
            slots[i].store (ready, std::memory_order_release);
            return (int) i;
        }
    }

    return -1;
}

void releaseTemporaryFile (int slot) noexcept
{
    // -1 and any out-of-range slot are ignored, so a failed registration can still be released.
    if (slot >= 0 && (size_t) slot < numSlots)
        slots[(size_t) slot].store (freeSlot, std::memory_order_release);
}
} // namespace ostra::cli
