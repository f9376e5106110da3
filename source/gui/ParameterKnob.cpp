#include "ParameterKnob.h"

#include "Palette.h"
#include "TypedValue.h"

namespace ostra
{
namespace
{
    /** The knob's value to accessibility clients: its text with the unit, typed text read as in
        the value box, and the keyboard's step. */
    class KnobValue final : public juce::AccessibilityValueInterface
    {
    public:
        explicit KnobValue (KnobSlider& s)
            : slider (s)
        {
        }

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return slider.getValue(); }

        void setValue (double newValue) override
        {
            const juce::Slider::ScopedDragNotification edit (slider);
            slider.setValue (newValue, juce::sendNotificationSync);
        }

        juce::String getCurrentValueAsString() const override { return slider.valueWithUnit(); }

        void setValueAsString (const juce::String& text) override
        {
            if (const auto value = readTypedValue (text, slider.unit))
                setValue (*value);
        }

        AccessibleValueRange getRange() const override { return { { slider.getMinimum(), slider.getMaximum() }, slider.keyStep() }; }

    private:
        KnobSlider& slider;
    };
} // namespace

juce::String controlTitle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    auto* parameter = state.getParameter (parameterID);
    jassert (parameter != nullptr); // every control's parameter exists
    const auto name = parameter != nullptr ? parameter->getName (64) : parameterID;

    // A band's parameters are "b" + band number + suffix; "Band Bypass" reads as "Band 2 Bypass".
    if (parameterID.length() > 2 && parameterID[0] == 'b' && juce::CharacterFunctions::isDigit (parameterID[1]))
        return "Band " + parameterID.substring (1, 2) + " " + (name.startsWith ("Band ") ? name.substring (5) : name);

    return name;
}

KnobSlider::KnobSlider (const juce::String& unitLabel)
    : unit (unitLabel)
{
    setWantsKeyboardFocus (true);
    // A click turns the knob but leaves the keyboard focus (and its ring) where it was.
    setMouseClickGrabsKeyboardFocus (false);
}

double KnobSlider::keyStep() const
{
    return std::max (getRange().getLength() * 0.01, getInterval());
}

bool KnobSlider::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto code = key.getKeyCode();
    const auto range = getRange().getLength();
    const auto nudge = [&] (double fraction)
    {
        const auto step = std::max (std::abs (fraction) * range, getInterval());
        return getValue() + (fraction < 0.0 ? -step : step);
    };

    double target = 0.0;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target = nudge (mods.isShiftDown() ? 0.001 : 0.01);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target = nudge (mods.isShiftDown() ? -0.001 : -0.01);
    else if (code == juce::KeyPress::pageUpKey)
        target = nudge (0.1);
    else if (code == juce::KeyPress::pageDownKey)
        target = nudge (-0.1);
    else if (code == juce::KeyPress::homeKey)
        target = getMinimum();
    else if (code == juce::KeyPress::endKey)
        target = getMaximum();
    else if (code == juce::KeyPress::returnKey)
    {
        showTextBox();
        return true;
    }
    else
        return false;

    const ScopedDragNotification edit (*this);
    setValue (target, juce::sendNotificationSync);
    return true;
}

void KnobSlider::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    enablementChanged();
}

void KnobSlider::enablementChanged()
{
    juce::Slider::enablementChanged();

    // The value box (made anew with each look) is reached through its knob (Return), not as a
    // Tab stop of its own.
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            box->setWantsKeyboardFocus (false);
}

juce::String KnobSlider::valueWithUnit()
{
    const auto text = getTextFromValue (getValue());
    return unit.isEmpty() ? text : text + " " + unit;
}

std::unique_ptr<juce::AccessibilityHandler> KnobSlider::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this,
                                                         juce::AccessibilityRole::slider,
                                                         juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<KnobValue> (*this) });
}

ParameterKnob::ParameterKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& labelText, juce::LookAndFeel& sharedLookAndFeel)
    : slider (state.getParameter (parameterID) != nullptr ? state.getParameter (parameterID)->getLabel() : juce::String())
{
    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, lightTextColour);
    label.setFont (juce::Font (10.0f));
    // The knob says its full name itself; the caption would only repeat part of it.
    label.setAccessible (false);

    slider.setLookAndFeel (&sharedLookAndFeel);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 14);
    slider.setTitle (controlTitle (state, parameterID));

    auto* parameter = state.getParameter (parameterID);
    jassert (parameter != nullptr); // every knob's parameter exists
    slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()), juce::ModifierKeys::altModifier);
    slider.setMouseDragSensitivity (180);

    addAndMakeVisible (label);
    addAndMakeVisible (slider);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);

    // Typed text that is not a number leaves the knob where it was (the parameter's own reading,
    // which hosts use, would make it 0).
    slider.valueFromTextFunction = [this] (const juce::String& text)
    { return readTypedValue (text, slider.unit).value_or (slider.getValue()); };
}

void ParameterKnob::resized()
{
    label.setBounds (0, 0, getWidth(), 14);
    slider.setBounds (0, 12, getWidth(), getHeight() - 12);
}
} // namespace ostra
