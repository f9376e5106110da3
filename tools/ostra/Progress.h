#pragma once

#include <cstdint>
#include <ostream>

namespace ostra::cli
{
/** A progress line on a terminal: percent done, time elapsed and time left, redrawn in place a
    few times a second and cleared when done. */
class Progress
{
public:
    explicit Progress (std::ostream& terminal);
    ~Progress();

    /** done of total frames (total 0 when unknown). */
    void update (int64_t done, int64_t total);

private:
    std::ostream& err;
    double started, lastDrawn = 0.0;
    bool drawn = false;
};
} // namespace ostra::cli
