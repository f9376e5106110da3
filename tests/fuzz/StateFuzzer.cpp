// Feeds arbitrary bytes to setStateInformation, as a host with a damaged or foreign session would.
// Every input must leave the processor working: a blob that is not our state changes nothing; one
// that is leaves every parameter finite and in range; and a save after any load can be loaded
// again and saves to the very same bytes. Any violation aborts, which libFuzzer reports.

#include "PluginProcessor.h"
#include "state/StateBlob.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "state fuzzer: %s\n", what);
        std::abort();
    }
}

std::vector<float> values (ostra::PluginProcessor& processor)
{
    std::vector<float> result;

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        result.push_back (processor.apvts.getRawParameterValue (ranged->paramID)->load());
    }

    return result;
}

bool isOurState (const uint8_t* data, size_t size)
{
    return ostra::state::readXml (data, (int) size) != nullptr;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never shut down: libFuzzer exits from inside its loop, after JUCE's own statics are gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;

    ostra::PluginProcessor processor;
    const auto before = values (processor);
    processor.setStateInformation (data, (int) size);
    const auto after = values (processor);

    if (! isOurState (data, size))
        require (after == before, "a blob that is not our state changed a parameter");

    for (int i = 0; i < (int) after.size(); ++i)
    {
        const auto& range = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[i])->getNormalisableRange();
        require (std::isfinite (after[(size_t) i]) && after[(size_t) i] >= range.start && after[(size_t) i] <= range.end, "a parameter left its range");
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    require (isOurState (static_cast<const uint8_t*> (saved.getData()), saved.getSize()), "the save is not a loadable state");

    ostra::PluginProcessor second;
    second.setStateInformation (saved.getData(), (int) saved.getSize());
    require (values (second) == after, "the save did not restore the same values");

    juce::MemoryBlock resaved;
    second.getStateInformation (resaved);
    require (resaved == saved, "saving the reloaded state gave other bytes");

    // And the audio path still runs.
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);

    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, (float) ((i * 37 + c * 11) % 19) / 19.0f - 0.5f);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int i = 0; i < 64; ++i)
        require (std::isfinite (buffer.getSample (0, i)) && std::isfinite (buffer.getSample (1, i)), "the output is not finite");

    return 0;
}
