/*
 * Formats numbers and strings as JSON literals. number tries each precision of %g from one digit
 * up and keeps the first that strtod reads back to the same value in the value's own type; nine
 * digits for a float and seventeen for a double suffice for any finite value.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ostra::cli::json
{
namespace
{
    template <typename T>
    std::string shortest (T value, int maxDigits)
    {
        if (! std::isfinite (value))
            return "null";

        // Zero has no sign in JSON's readers' eyes, nor in ours: never "-0".
        if (value == 0)
            return "0";

        char text[40];

        // Whole numbers as such: 48000, not 4.8e+04.
        if (std::abs ((double) value) < 1.0e15 && std::trunc ((double) value) == (double) value)
        {
            std::snprintf (text, sizeof (text), "%.0f", (double) value);
            return text;
        }

        // For 0.1f, "%.1g" gives "0.1", which reads back as the same float, so the loop stops at
        // one digit; if no precision matched, text holds the maxDigits form.
        for (int digits = 1; digits <= maxDigits; ++digits)
        {
            std::snprintf (text, sizeof (text), "%.*g", digits, (double) value);

            if ((T) std::strtod (text, nullptr) == value)
                break;
        }

        return text;
    }
} // namespace

std::string number (float value) { return shortest (value, 9); }
std::string number (double value) { return shortest (value, 17); }

std::string text (const std::string& value)
{
    std::string result = "\"";

    for (const auto c : value)
    {
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays as it is.
        if (c == '"' || c == '\\')
            result += std::string ("\\") + c;
        else if ((unsigned char) c < 0x20)
        {
            char escaped[8];
            std::snprintf (escaped, sizeof (escaped), "\\u%04x", (unsigned) c);
            result += escaped;
        }
        else
            result += c;
    }

    return result + "\"";
}
} // namespace ostra::cli::json
