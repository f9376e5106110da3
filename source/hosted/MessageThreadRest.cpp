// JUCE's plug-in message thread refers to its X11 window system, declared with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "MessageThreadRest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
    #include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
    #include <juce_events/native/juce_linux_EventLoopInternal.h>

    #include <poll.h>
    #include <pthread.h>
    #include <sys/eventfd.h>
    #include <unistd.h>

    #include <atomic>
    #include <chrono>
    #include <condition_variable>
    #include <mutex>
    #include <thread>
    #include <utility>
    #include <vector>
#endif

namespace ostra
{
#if JUCE_LINUX || JUCE_BSD

namespace
{
    /* JUCE's plug-in thread (juce::MessageThread) loops: run what its run loop finds ready, and
       if nothing was, sleep 1 ms. A descriptor of ours that is always ready while that thread
       dispatches ("armed") makes the run loop call onReady() on every round, and onReady()
       sleeps in poll() on the run loop's other descriptors until one of them has work. Any other
       thread that dispatches is a host's (it stopped JUCE's thread first): there onReady()
       disarms, or the host's dispatch loop would never find the queue empty. Shared with JUCE's
       run loop, which may still hold it while the owner goes. */
    class Rest final : public juce::Thread::Listener
    {
    public:
        explicit Rest (const juce::Thread& thread)
            : juceThread (thread)
        {
        }

        ~Rest() override
        {
            ::close (readyFd);
            ::close (wakeFd);
        }

        /** Called by JUCE's run loop, on the thread that dispatches, while armed. */
        void onReady()
        {
            if (retired || juce::Thread::getCurrentThread() != &juceThread || juceThread.threadShouldExit())
            {
                disarm();
                return;
            }

            // JUCE's name for it is longer than the kernel takes, so it goes by its creator's
            // (the host's); a name of its own lets top -H show whose thread it is.
            thread_local bool named = false;

            if (! std::exchange (named, true))
                pthread_setname_np (pthread_self(), MessageThreadRest::threadName);

            sleepUntilSomethingIsReady();
        }

        /** JUCE's thread is asked to stop (a host takes over, or it goes): stop resting at once. */
        void exitSignalSent() override
        {
            disarm();
            wake();
        }

        /** Arms whenever JUCE's thread runs and is not armed; runs until retire(). */
        void watch()
        {
            std::unique_lock lock (mutex);

            while (! retired)
            {
                if (! armed && juceThread.isThreadRunning() && ! juceThread.threadShouldExit())
                {
                    eventfd_write (readyFd, 1);
                    armed = true;
                }

                if (armed)
                    changed.wait (lock);
                else
                    changed.wait_for (lock, std::chrono::milliseconds (MessageThreadRest::restartCheckMs));
            }
        }

        void retire()
        {
            {
                const std::scoped_lock lock (mutex);
                retired = true;
            }

            changed.notify_all();
            disarm();
            wake();
        }

        const int readyFd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

    private:
        void sleepUntilSomethingIsReady()
        {
            std::vector<pollfd> watched;

            for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                if (fd != readyFd)
                    watched.push_back ({ fd, POLLIN, 0 });

            watched.push_back ({ wakeFd, POLLIN, 0 });
            poll (watched.data(), (nfds_t) watched.size(), MessageThreadRest::longestSleepMs);

            eventfd_t ignored;
            eventfd_read (wakeFd, &ignored);
        }

        void disarm()
        {
            {
                const std::scoped_lock lock (mutex);

                if (! armed)
                    return;

                eventfd_t ignored;
                eventfd_read (readyFd, &ignored);
                armed = false;
            }

            changed.notify_all();
        }

        void wake() { eventfd_write (wakeFd, 1); }

        const juce::Thread& juceThread;
        const int wakeFd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
        std::atomic<bool> retired { false };
        std::mutex mutex;
        std::condition_variable changed;
        bool armed = false;
    };
} // namespace

struct MessageThreadRest::Impl
{
    Impl()
    {
        messageThread->addListener (rest.get());
        juce::LinuxEventLoop::registerFdCallback (rest->readyFd, [r = rest] (int)
                                                  { r->onReady(); });
        watcher = std::thread ([r = rest]
                               { r->watch(); });
    }

    ~Impl()
    {
        rest->retire();
        watcher.join();
        juce::LinuxEventLoop::unregisterFdCallback (rest->readyFd);
        messageThread->removeListener (rest.get());
    }

    juce::SharedResourcePointer<juce::MessageThread> messageThread;
    const std::shared_ptr<Rest> rest = std::make_shared<Rest> (messageThread.get());
    std::thread watcher;
};

std::shared_ptr<MessageThreadRest> MessageThreadRest::shared()
{
    static std::mutex mutex;
    static std::weak_ptr<MessageThreadRest> current;

    const std::scoped_lock lock (mutex);
    auto instance = current.lock();

    if (instance == nullptr)
    {
        instance.reset (new MessageThreadRest());
        current = instance;
    }

    return instance;
}

MessageThreadRest::MessageThreadRest()
    : impl (std::make_unique<Impl>())
{
}

#else

// Elsewhere JUCE's plug-in wrappers use the host's own message thread.
struct MessageThreadRest::Impl
{
};

std::shared_ptr<MessageThreadRest> MessageThreadRest::shared() { return {}; }
MessageThreadRest::MessageThreadRest() = default;

#endif

MessageThreadRest::~MessageThreadRest() = default;
} // namespace ostra
