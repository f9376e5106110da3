#include "ParameterKnob.h"

#include "Palette.h"
#include "TypedValue.h"

namespace ostra
{
ParameterKnob::ParameterKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& labelText, juce::LookAndFeel& sharedLookAndFeel)
{
    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, lightTextColour);
    label.setFont (juce::Font (10.0f));

    slider.setLookAndFeel (&sharedLookAndFeel);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 14);

    auto* parameter = state.getParameter (parameterID);
    jassert (parameter != nullptr); // every knob's parameter exists
    slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()), juce::ModifierKeys::altModifier);
    slider.setMouseDragSensitivity (180);

    addAndMakeVisible (label);
    addAndMakeVisible (slider);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);

    // Typed text that is not a number leaves the knob where it was (the parameter's own reading,
    // which hosts use, would make it 0).
    slider.valueFromTextFunction = [this, unit = parameter->getLabel()] (const juce::String& text)
    { return readTypedValue (text, unit).value_or (slider.getValue()); };
}

void ParameterKnob::resized()
{
    label.setBounds (0, 0, getWidth(), 14);
    slider.setBounds (0, 12, getWidth(), getHeight() - 12);
}
} // namespace ostra
