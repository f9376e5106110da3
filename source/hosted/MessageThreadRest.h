#pragma once

#include <memory>

namespace ostra
{
/** In a VST3 or LV2 on Linux: JUCE's own plug-in message thread, which runs while no host event
    loop drives the plug-in (its window closed), waits for work instead of polling its queue and
    sleeping 1 ms, a thousand times a second. It sleeps in poll() on the descriptors JUCE's run
    loop watches (the message queue's, the display's), so a posted message wakes it at once; with
    nothing to do it wakes once every longestSleepMs. When a host takes the loop over (an editor
    opens) it steps aside at once; when JUCE starts its thread again, it rests it again within
    restartCheckMs. One per binary (shared()); it lasts while someone holds it. */
class MessageThreadRest final
{
public:
    /** The binary's instance, made on first use. It holds JUCE's plug-in message thread, so it
        starts that thread if no plug-in wrapper has. On other systems: none. */
    static std::shared_ptr<MessageThreadRest> shared();

    ~MessageThreadRest();

    /** The longest sleep with nothing to do: a safety net for work that arrives unannounced. */
    static constexpr int longestSleepMs = 1000;

    /** While a host drives the messages, how often it looks whether JUCE's thread is back. */
    static constexpr int restartCheckMs = 100;

    /** The name JUCE's thread goes by once it rests (at most 15 characters: the kernel's limit). */
    static constexpr const char* threadName = "Ostra messages";

private:
    MessageThreadRest();

    struct Impl;
    std::unique_ptr<Impl> impl;

    MessageThreadRest (const MessageThreadRest&) = delete;
    MessageThreadRest& operator= (const MessageThreadRest&) = delete;
};
} // namespace ostra
