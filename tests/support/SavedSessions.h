#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// States saved by release 0.1.1, kept with the values they must give and 0.1.1's own render of
// each (tests/data/saved-0.1.1/README.md says how they were made). A saved session must load the
// same in every later release.
namespace ostra::test::saved
{
/** The renders: this many frames of fixedNoise at 48 kHz, in blocks of 512, at 120 BPM. */
inline constexpr int numFrames = 16384;
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;
inline constexpr double tempo = 120.0;

inline juce::File folder()
{
    return juce::File (OSTRA_TEST_DATA_DIR).getChildFile ("saved-0.1.1");
}

/** The state as it was saved; name is the files' stem, extension the state file's. */
inline juce::MemoryBlock blob (const juce::String& name, const juce::String& extension)
{
    juce::MemoryBlock data;
    folder().getChildFile (name + extension).loadFileAsData (data);
    return data;
}

/** Each parameter's ID and the plain value 0.1.1 stored for it (name.values: "ID value" lines). */
inline std::vector<std::pair<juce::String, double>> values (const juce::String& name)
{
    std::vector<std::pair<juce::String, double>> result;
    juce::StringArray lines;
    lines.addLines (folder().getChildFile (name + ".values").loadFileAsString());

    for (const auto& line : lines)
        if (line.isNotEmpty())
            result.emplace_back (line.upToFirstOccurrenceOf (" ", false, false), line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue());

    return result;
}

/** 0.1.1's render of the state. */
inline juce::File recording (const juce::String& name)
{
    return folder().getChildFile (name + ".f32");
}
} // namespace ostra::test::saved
