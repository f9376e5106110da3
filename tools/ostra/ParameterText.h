#pragma once

#include "PluginProcessor.h"

namespace ostra::cli
{
/** "ID=VALUE" split into its two halves. */
struct Assignment
{
    juce::String id;
    juce::String value;
};

/** Splits "ID=VALUE"; throws on a missing '=' or an empty side. */
Assignment parseAssignment (const juce::String& text);

/** The parameter with this ID; throws naming the closest valid ID when there is none. */
juce::RangedAudioParameter& findParameter (PluginProcessor& processor, const juce::String& id);

/** The plain value that text stands for: a number in the parameter's unit, "on"/"off" for a
    switch, an item index or item text for a choice. Throws when it cannot be read. */
float parsePlainValue (const juce::RangedAudioParameter& parameter, const juce::String& text);

/** When the value lies outside the parameter's range, the line that says so and what is used
    instead, as the parameter clamps and snaps it: "xover1=99999 is above its maximum 800 Hz;
    using 800". Empty for a value in range. Throws when the value cannot be read. */
std::string rangeNote (const juce::RangedAudioParameter& parameter, const Assignment& assignment);

/** Sets the parameter as a host would: normalised, then clamped and snapped by the parameter. */
void applyAssignment (PluginProcessor& processor, const Assignment& assignment);

/** The candidate nearest to text in edit distance, ignoring case; the first on ties. */
juce::String closestOf (const juce::String& text, const juce::StringArray& candidates);

/** "float", "bool" or "choice". */
juce::String kindOf (const juce::RangedAudioParameter& parameter);
} // namespace ostra::cli
