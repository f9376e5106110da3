#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace ostra
{
/** In the standalone app: SIGTERM, SIGHUP and SIGINT (a session logging out, a closed terminal,
    Ctrl+C) quit the app the way closing its window does, so its state and settings are saved
    first. The handler only records the signal; the message thread acts on it within 100 ms.
    One instance at a time; the previous handlers come back when it goes. */
class QuitOnSignals final : private juce::Timer
{
public:
    QuitOnSignals();
    ~QuitOnSignals() override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (QuitOnSignals)
};
} // namespace ostra
