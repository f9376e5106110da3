/*
 * Turns termination signals into the app's ordinary quit request: the handler only stores the
 * signal number in a lock-free atomic, and a 10 Hz message-thread timer consumes it. Construction
 * saves the previous handlers, and destruction restores them.
 */
#include "QuitOnSignals.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    #include <csignal>
#endif

namespace ostra
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC

namespace
{
    constexpr int handledSignals[] = { SIGTERM, SIGHUP, SIGINT };

    std::atomic<int> pendingSignal { 0 };
    // Indexed like handledSignals, so each old action goes back to its own signal.
    struct sigaction previous[std::size (handledSignals)];

    static_assert (std::atomic<int>::is_always_lock_free, "set from a signal handler");

    void recordSignal (int signalNumber)
    {
        pendingSignal.store (signalNumber);
    }
} // namespace

QuitOnSignals::QuitOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = recordSignal;
    sigemptyset (&action.sa_mask);

    for (size_t i = 0; i < std::size (handledSignals); ++i)
        sigaction (handledSignals[i], &action, &previous[i]);

    startTimerHz (10);
}

QuitOnSignals::~QuitOnSignals()
{
    for (size_t i = 0; i < std::size (handledSignals); ++i)
        sigaction (handledSignals[i], &previous[i], nullptr);
}

void QuitOnSignals::timerCallback()
{
    // Reading and clearing in one step means several signals between ticks give one quit request.
    if (pendingSignal.exchange (0) != 0)
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
}

#else

// Elsewhere the system asks the app to quit through its window messages, which JUCE handles.
QuitOnSignals::QuitOnSignals() {}
QuitOnSignals::~QuitOnSignals() = default;
void QuitOnSignals::timerCallback() {}

#endif
} // namespace ostra
