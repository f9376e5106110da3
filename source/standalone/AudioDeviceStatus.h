#pragma once

#include <functional>

namespace ostra
{
/** In the standalone app: whether its audio device is open and running. Empty elsewhere (in a
    host, or with no app around), where the question does not arise. */
std::function<bool()> standaloneAudioRunning();
} // namespace ostra
