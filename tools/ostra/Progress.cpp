/*
 * Draws a one-line progress readout on a terminal stream, redrawn in place with a carriage return
 * and a clear-to-end-of-line code, at most once every quarter second. The destructor erases the
 * line, but only if update ever drew it.
 */
#include "Progress.h"

#include <juce_core/juce_core.h>

namespace ostra::cli
{
namespace
{
    std::string clock (double seconds)
    {
        char text[32];
        const auto whole = (int) seconds;
        std::snprintf (text, sizeof (text), "%d:%02d", whole / 60, whole % 60);
        return text;
    }
} // namespace

Progress::Progress (std::ostream& terminal)
    : err (terminal), started (juce::Time::getMillisecondCounterHiRes() / 1000.0)
{
}

Progress::~Progress()
{
    if (drawn)
        err << "\r\033[K" << std::flush;
}

void Progress::update (int64_t done, int64_t total)
{
    const auto now = juce::Time::getMillisecondCounterHiRes() / 1000.0;

    if (now - lastDrawn < 0.25)
        return;

    lastDrawn = now;
    const auto elapsed = now - started;
    char line[96];

    if (total > 0 && done > 0)
    {
        const auto fraction = std::min (1.0, (double) done / (double) total);
        // Time left assumes a steady rate: 30 s elapsed at 25% done gives 30 / 0.25 - 30 = 90 s
        // left.
        std::snprintf (line, sizeof (line), "\r%3d%%  %s elapsed, %s left", (int) (fraction * 100.0), clock (elapsed).c_str(), clock (elapsed / fraction - elapsed).c_str());
    }
    else
    {
        std::snprintf (line, sizeof (line), "\r%s elapsed", clock (elapsed).c_str());
    }

    err << line << "\033[K" << std::flush;
    drawn = true;
}
} // namespace ostra::cli
