// A console host for measuring what loaded plug-ins cost at rest, like jalv but with any number of
// instances: N instances of one VST3 or LV2 (ours or another), no editor, silence processed at
// 48 kHz in blocks of 256 on an audio thread paced like a sound card; the main thread only waits.
// tools/measure-host-cpu reads its CPU time.
//
//     OstraHostTests --idle-host vst3|lv2 BUNDLE_OR_URI INSTANCES SECONDS [LV2_FOLDER]
//
// It prints "ready" once every instance processes, and ends after SECONDS.

#include "IdleHost.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

namespace ostra::test
{
int runIdleHost (const juce::StringArray& arguments)
{
    if (arguments.size() < 4)
    {
        std::cerr << "usage: OstraHostTests --idle-host vst3|lv2 BUNDLE_OR_URI INSTANCES SECONDS [LV2_FOLDER]\n";
        return 2;
    }

    const auto kind = arguments[0], identifier = arguments[1];
    const auto count = arguments[2].getIntValue(), seconds = arguments[3].getIntValue();
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    std::unique_ptr<juce::AudioPluginFormat> format;

    if (kind == "vst3")
    {
        format = std::make_unique<juce::VST3PluginFormat>();
    }
    else
    {
        auto lv2 = std::make_unique<juce::LV2PluginFormat>();
        auto folders = lv2->getDefaultLocationsToSearch();
        if (arguments.size() > 4)
            folders.add (juce::File (arguments[4]));
        lv2->searchPathsForPlugins (folders, true, false);
        format = std::move (lv2);
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);

    if (found.isEmpty())
    {
        std::cerr << "idle host: no plug-in at " << identifier << "\n";
        return 1;
    }

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

    for (int i = 0; i < count; ++i)
    {
        juce::String error;
        instances.push_back (format->createInstanceFromDescription (*found[0], sampleRate, blockSize, error));

        if (instances.back() == nullptr)
        {
            std::cerr << "idle host: " << error << "\n";
            return 1;
        }

        instances.back()->enableAllBuses();
        instances.back()->prepareToPlay (sampleRate, blockSize);
    }

    std::atomic<bool> running { true };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, blockSize);
                           juce::MidiBuffer midi;
                           const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
                           auto next = std::chrono::steady_clock::now();

                           while (running)
                           {
                               for (auto& instance : instances)
                               {
                                   buffer.clear();
                                   instance->processBlock (buffer, midi);
                               }

                               next += period;
                               std::this_thread::sleep_until (next);
                           } });

    std::cout << "ready" << std::endl;
    std::this_thread::sleep_for (std::chrono::seconds (seconds));
    running = false;
    audio.join();

    for (auto& instance : instances)
        instance->releaseResources();

    return 0;
}
} // namespace ostra::test
