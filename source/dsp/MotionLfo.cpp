#include "MotionLfo.h"

#include "../params/ParameterIDs.h"

#include <algorithm>

namespace ostra
{
double MotionLfo::rate (bool synced, float division, float freeRateHz, double tempoBpm) noexcept
{
    if (! synced)
        return (double) freeRateHz;

    const auto index = std::clamp (std::lround (division), 0L, 11L);
    return tempoBpm / 60.0 / divisionBeats[(size_t) index];
}
} // namespace ostra
