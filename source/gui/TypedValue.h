#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ostra
{
/** The number a user typed into a value box, or nothing when the text is not one: an optional
    sign, digits with one decimal point or comma ("0,5" is 0.5), then nothing or the unit
    ("75 %", "-6 dB", "90 deg" or "90°"), spaces and letter case aside. */
std::optional<double> readTypedValue (const juce::String& text, const juce::String& unit);
} // namespace ostra
