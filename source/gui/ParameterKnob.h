#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra
{
/** A caption over a rotary knob with its value box below, bound to one parameter. Double-click
    or Alt-click returns it to the parameter's default; 180 pixels of drag span the range. Typed
    text sets it when it reads as a number in the parameter's unit (readTypedValue). */
class ParameterKnob final : public juce::Component
{
public:
    ParameterKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& labelText, juce::LookAndFeel& sharedLookAndFeel);

    void resized() override;

    juce::Label label { {}, {} };
    juce::Slider slider;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterKnob)
};
} // namespace ostra
