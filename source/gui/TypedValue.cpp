/*
 * Parses a value-box entry. An optional sign and the digits are copied into a plain number string,
 * with the first comma or point written as a point. The text after them must be empty or the unit,
 * or nothing is returned.
 */
#include "TypedValue.h"

namespace ostra
{
std::optional<double> readTypedValue (const juce::String& text, const juce::String& unit)
{
    // The typographic minus sign some keyboards and pasted texts bring reads as a hyphen.
    const auto t = text.trim().replaceCharacter ((juce::juce_wchar) 0x2212, '-');

    juce::String number;
    auto i = 0;

    if (t[i] == '-' || t[i] == '+')
        number << t[i++];

    auto digits = 0, points = 0;

    for (; i < t.length(); ++i)
    {
        const auto c = t[i];

        if (juce::CharacterFunctions::isDigit (c))
        {
            number << c;
            ++digits;
        }
        else if ((c == '.' || c == ',') && points++ == 0)
        {
            // A second separator ends the number, so "1.2.3" leaves ".3" as the tail and fails.
            number << '.';
        }
        else
        {
            break;
        }
    }

    // A bare sign, or "." alone, has no digits and reads as nothing.
    if (digits == 0)
        return std::nullopt;

    const auto rest = t.substring (i).trim();
    const auto inUnit = rest.isEmpty() || rest.equalsIgnoreCase (unit)
                        || (unit == "deg" && rest == juce::String::charToString ((juce::juce_wchar) 0x00b0));

    if (! inUnit)
        return std::nullopt;

    return number.getDoubleValue();
}
} // namespace ostra
