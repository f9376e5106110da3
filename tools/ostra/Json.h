#pragma once

#include <string>

namespace ostra::cli::json
{
/** The shortest decimal that reads back as the same float: 0.1, not 0.1000000014901161; zero of
    either sign is 0, an infinity or NaN null (as for doubles). */
std::string number (float value);

/** The shortest decimal that reads back as the same double; 0 for either zero, null for an
    infinity or NaN. */
std::string number (double value);

/** A JSON string literal. */
std::string text (const std::string& value);
} // namespace ostra::cli::json
