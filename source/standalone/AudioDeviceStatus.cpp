/*
 * Gives the standalone app a check it can poll for whether its audio device is open and playing;
 * plug-in builds, or a run with no holder, get an empty function instead.
 */
#include "AudioDeviceStatus.h"

#include <juce_audio_utils/juce_audio_utils.h>

#if JucePlugin_Build_Standalone
    #include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

namespace ostra
{
std::function<bool()> standaloneAudioRunning()
{
#if JucePlugin_Build_Standalone
    if (juce::StandalonePluginHolder::getInstance() != nullptr)
        return []
        {
            // Looked up on each call, so a holder that has gone yields false.
            auto* holder = juce::StandalonePluginHolder::getInstance();
            auto* device = holder != nullptr ? holder->deviceManager.getCurrentAudioDevice() : nullptr;
            return device != nullptr && device->isOpen() && device->isPlaying();
        };
#endif

    return {};
}
} // namespace ostra
