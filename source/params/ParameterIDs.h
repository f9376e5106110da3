#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace ostra
{
/** IDs, names and item lists of the 43 parameters. IDs and order are an external interface:
    hosts store automation and sessions by them. */
namespace ids
{
    inline constexpr const char* xover1 = "xover1";
    inline constexpr const char* xover2 = "xover2";
    inline constexpr const char* xover3 = "xover3";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* output = "output";
    inline constexpr const char* sync = "sync";
    inline constexpr const char* lowMono = "lowMono";

    inline constexpr const char* pan = "Pan";
    inline constexpr const char* depth = "Depth";
    inline constexpr const char* rate = "Rate";
    inline constexpr const char* phase = "Phase";
    inline constexpr const char* width = "Width";
    inline constexpr const char* shape = "Shape";
    inline constexpr const char* division = "Division";
    inline constexpr const char* bypass = "Bypass";
    inline constexpr const char* solo = "Solo";
} // namespace ids

inline constexpr int numBands = 4;
inline constexpr int numCrossovers = 3;
inline constexpr int numParameters = 43;

/** "b" + band number (1..4) + suffix, e.g. bandParameterID (2, "Rate") == "b2Rate". */
inline juce::String bandParameterID (int bandNumber, const char* suffix)
{
    return "b" + juce::String (bandNumber) + suffix;
}

/** "xover" + k for crossover k = 1..3. */
inline juce::String crossoverParameterID (int crossoverNumber)
{
    return "xover" + juce::String (crossoverNumber);
}

inline const juce::StringArray& shapeNames()
{
    static const juce::StringArray names { "Sine", "Triangle", "Square", "Saw Up", "Saw Down", "Random Hold" };
    return names;
}

inline const juce::StringArray& divisionNames()
{
    static const juce::StringArray names { "2 bars", "1/1D", "1 bar", "1/2D", "1/2", "1/4D", "1/4", "1/8D", "1/8", "1/16D", "1/16", "1/32" };
    return names;
}

/** Length of one LFO cycle in quarter-note beats, per "Sync Division" item; a bar is 4 beats. */
inline constexpr std::array<double, 12> divisionBeats { 8.0, 6.0, 4.0, 3.0, 2.0, 1.5, 1.0, 0.75, 0.5, 0.375, 0.25, 0.125 };
} // namespace ostra
