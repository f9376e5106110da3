#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra::test
{
/** Hosts instances of a plug-in at rest for tools/measure-host-cpu (see IdleHost.cpp); returns
    the exit status. */
int runIdleHost (const juce::StringArray& arguments);
} // namespace ostra::test
