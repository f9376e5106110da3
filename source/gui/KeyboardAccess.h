#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra
{
/** Makes a button or selector reachable with Tab and operable with Space (a button clicks, a
    selector opens its list; Return does the same already). A mouse click leaves the keyboard
    focus where it was, so the focus mark shows only where the keyboard put it. */
void makeKeyboardOperable (juce::Button& button);
void makeKeyboardOperable (juce::ComboBox& box);

/** A selector that tells accessibility clients its name (its title, e.g. "Band 2 LFO Shape") and
    its item as the value; JUCE's own would give the item as its name too. */
class Selector final : public juce::ComboBox
{
public:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

/** Draws the mark of the control that has the keyboard focus around area: in the accent colour,
    or on a face lit in the accent colour (onAccent) a dark line a little inside. */
void drawFocusMark (juce::Graphics& g, juce::Rectangle<float> area, bool onAccent = false);
} // namespace ostra
