#include <gtest/gtest.h>

#include "hosted/MessageThreadRest.h"

// JUCE's plug-in message thread and a host's hand-over, as the VST3 and LV2 wrappers use them;
// they refer to JUCE's X11 window system, declared with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <thread>

namespace ostra::test
{
namespace
{
    using Clock = std::chrono::steady_clock;

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    /** JUCE's plug-in message thread running, as a plug-in wrapper starts it, for one test; after
        it this thread dispatches the messages again, as a host that drives them would. The thread
        is never destroyed: once it has gone, JUCE's message manager takes no more messages. */
    class PlugInMessageThread
    {
    public:
        PlugInMessageThread() { handedBack().reset(); }
        ~PlugInMessageThread() { handedBack() = std::make_unique<juce::HostDrivenEventLoop>(); }

        juce::MessageThread* operator->() { return &thread().get(); }

    private:
        static juce::SharedResourcePointer<juce::MessageThread>& thread()
        {
            static auto* running = new juce::SharedResourcePointer<juce::MessageThread>();
            return *running;
        }

        static std::unique_ptr<juce::HostDrivenEventLoop>& handedBack()
        {
            thread();
            static auto* loop = new std::unique_ptr<juce::HostDrivenEventLoop>();
            return *loop;
        }
    };

    /** Ends the run if a step hangs, naming it: a hand-over that never returns must fail the test,
        not stall the suite. */
    class Deadline
    {
    public:
        Deadline (int seconds, const char* what)
            : watcher ([this, seconds, what]
                       {
                           std::unique_lock lock (mutex);
                           if (! changed.wait_for (lock, std::chrono::seconds (seconds), [this] { return done; }))
                           {
                               std::fprintf (stderr, "hung: %s\n", what);
                               std::abort();
                           } })
        {
        }

        ~Deadline()
        {
            {
                const std::scoped_lock lock (mutex);
                done = true;
            }
            changed.notify_all();
            watcher.join();
        }

    private:
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        std::thread watcher;
    };

    /** Posts a message and waits for it; the delay in ms until it ran, and its thread's id, or a
        negative delay if it did not run within a second. */
    std::pair<double, pid_t> postAndWait()
    {
        struct Delivery
        {
            juce::WaitableEvent ran;
            Clock::time_point at;
            pid_t thread = 0;
        };

        const auto delivery = std::make_shared<Delivery>();
        const auto posted = Clock::now();
        juce::MessageManager::callAsync ([delivery]
                                         {
                                             delivery->at = Clock::now();
                                             delivery->thread = (pid_t) syscall (SYS_gettid);
                                             delivery->ran.signal(); });

        if (! delivery->ran.wait (1000))
            return { -1.0, 0 };

        return { std::chrono::duration<double, std::milli> (delivery->at - posted).count(), delivery->thread };
    }

    /** The delays of messages posted one at a time, each once the thread has had time to fall
        asleep again, sorted. */
    std::vector<double> deliveryDelays (int count)
    {
        std::vector<double> delays;

        for (int i = 0; i < count; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            delays.push_back (postAndWait().first);
        }

        std::sort (delays.begin(), delays.end());
        return delays;
    }

    /** How often a thread of this process went to sleep so far (each sleep ends in a wake-up);
        being preempted on a busy machine does not count. */
    long sleepsOf (pid_t thread)
    {
        std::ifstream status ("/proc/self/task/" + std::to_string (thread) + "/status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                return std::stol (line.substr (line.find (':') + 1));

        return 0;
    }

    /** The message thread's wake-ups over one second, with nothing posted. */
    long wakeUpsInASecond()
    {
        const auto thread = postAndWait().second;
        const auto before = sleepsOf (thread);
        std::this_thread::sleep_for (std::chrono::seconds (1));
        return sleepsOf (thread) - before;
    }

    /** Lets the rest take over after JUCE (re)started its thread. */
    void settle() { std::this_thread::sleep_for (std::chrono::milliseconds (2 * MessageThreadRest::restartCheckMs + 100)); }
} // namespace

TEST (MessageThreadRest, JucesThreadSleepsWithNothingToDoAndRunsAPostedMessageAtOnce)
{
    PlugInMessageThread juceThread;
    const auto polling = wakeUpsInASecond();

    auto rest = MessageThreadRest::shared();
    ASSERT_NE (rest, nullptr);
    EXPECT_EQ (MessageThreadRest::shared(), rest); // one per binary
    settle();
    const auto resting = wakeUpsInASecond();

    // JUCE alone sleeps 1 ms at a time (this machine does not have to be quiet for 200).
    EXPECT_GT (polling, 200);
    EXPECT_LE (resting, 3);

    const auto delays = deliveryDelays (21);
    const auto median = delays[delays.size() / 2];
    EXPECT_GE (delays.front(), 0.0) << "a message did not run within a second";
    EXPECT_LT (median, 2.0);
    EXPECT_LT (delays.back(), 50.0);
    std::printf ("wake-ups in a second: %ld polling, %ld resting; a posted message ran after %.3f ms (median of %zu), %.3f ms at most\n",
                 polling,
                 resting,
                 median,
                 delays.size(),
                 delays.back());

    // The last plug-in goes: JUCE's thread is not left asleep.
    rest.reset();
    EXPECT_LT (postAndWait().first, 50.0);
    EXPECT_GE (postAndWait().first, 0.0);
}

// What an LV2 host does when it shows the editor (JUCE stops its thread and the host's idle
// callback dispatches the messages) and when it closes it (JUCE starts its thread again); a VST3
// host with its run loop is alike. Messages posted by another thread while the host drives and
// while JUCE's thread starts again all run.
TEST (MessageThreadRest, StepsAsideWhileAHostDrivesTheMessagesAndRestsAgainAfter)
{
    PlugInMessageThread juceThread;
    auto rest = MessageThreadRest::shared();
    settle();

    const auto ran = std::make_shared<std::atomic<int>> (0);
    std::atomic<int> posted { 0 };
    std::atomic<bool> posting { true }, paused { true };
    std::thread poster ([&]
                        {
                            while (posting)
                            {
                                if (! paused)
                                {
                                    ++posted;
                                    juce::MessageManager::callAsync ([ran] { ++*ran; });
                                }
                                std::this_thread::sleep_for (std::chrono::milliseconds (2));
                            } });

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        {
            // The host takes over while JUCE's thread sleeps with nothing to do.
            const Deadline deadline (10, "a host taking the messages over");
            const auto start = Clock::now();
            juce::HostDrivenEventLoop host;
            const auto handOver = millisecondsSince (start);
            EXPECT_LT (handOver, 250.0) << "JUCE's thread was not woken to stop";
            EXPECT_FALSE (juceThread->isRunning());
            paused = false;

            for (int idle = 0; idle < 10; ++idle)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
                const auto before = ran->load();
                host.processPendingEvents();
                EXPECT_GT (ran->load(), before);
            }
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        paused = true;
        settle();
        EXPECT_LE (wakeUpsInASecond(), 3);
        const auto [delay, thread] = postAndWait();
        EXPECT_GE (delay, 0.0);
        EXPECT_LT (delay, 50.0);
        EXPECT_NE (thread, (pid_t) syscall (SYS_gettid)) << "JUCE's thread runs the messages again";
    }

    posting = false;
    poster.join();
    const auto start = Clock::now();
    while (ran->load() < posted && millisecondsSince (start) < 1000.0)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    EXPECT_EQ (ran->load(), posted.load());
    EXPECT_GT (posted.load(), 100);
}
} // namespace ostra::test
