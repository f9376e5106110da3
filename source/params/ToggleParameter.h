#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra
{
/** An on/off parameter that reports what it is: 0 or 1. JUCE's AudioParameterBool keeps and
    reports whatever normalised value a host sets (0.72 stays 0.72 while meaning "on"), so a host
    that reads a switch back, or compares it with a restored state, sees a value the switch does
    not hold. */
class ToggleParameter final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

private:
    float getValue() const override { return get() ? 1.0f : 0.0f; }
};
} // namespace ostra
