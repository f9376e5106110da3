#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra
{
/** What a control bound to a parameter is called for accessibility clients: the parameter's name,
    for a band's parameter after the band ("Band 2 Width", "Band 3 Bypass", "Mix"). */
juce::String controlTitle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

/** A knob's dial: keyboard steps in fractions of its range, its value with the unit for
    accessibility clients, and a ring in the accent colour while it has the keyboard focus. */
class KnobSlider final : public juce::Slider
{
public:
    /** unit: the parameter's unit label, e.g. "%". */
    explicit KnobSlider (const juce::String& unit = {});

    /** Up and right raise by 1 % of the range, down and left lower (0.1 % with Shift), Page Up and
        Page Down by 10 %, Home and End go to the ends; always at least one step of the value. A
        key press is one edit to a host. Return opens the value box for typing. Other keys, and
        any with Ctrl, Alt or Cmd, are not used. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The value as its box shows it, then the unit: "150.0 %". */
    juce::String valueWithUnit();

    /** How far a plain arrow key moves the value. */
    double keyStep() const;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const juce::String unit;

private:
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
};

/** A caption over a rotary knob with its value box below, bound to one parameter. Double-click
    or Alt-click returns it to the parameter's default; 180 pixels of drag span the range. Typed
    text sets it when it reads as a number in the parameter's unit (readTypedValue). */
class ParameterKnob final : public juce::Component
{
public:
    ParameterKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& labelText, juce::LookAndFeel& sharedLookAndFeel);

    void resized() override;

    juce::Label label { {}, {} };
    KnobSlider slider;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterKnob)
};
} // namespace ostra
