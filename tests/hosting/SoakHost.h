#pragma once

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra::test
{
/** Starts the long-running host tools/soak drives (see SoakHost.cpp); it runs on the message
    loop and calls finished with the exit status when it is done. */
void startSoakHost (const juce::StringArray& arguments, std::function<void (int)> finished);

/** Ends a soak host that is still running (the application is quitting). */
void stopSoakHost();
} // namespace ostra::test
