#pragma once

// For the stages' own sources: picking a kernel from a Highway dispatch table (HWY_EXPORT) by target.

#include "Simd.h"

#include <hwy/highway.h>

#include <cstddef>

namespace ostra::simd
{
/** The entry of a dispatch table compiled for this target (the portable one for a target not compiled). */
template <typename Function, size_t size>
Function pick (Function const (&table)[size], Target target) noexcept
{
    if constexpr (size == 1)
    {
        return table[0];
    }
    else
    {
        // Highway's own index rule, applied to this one target instead of the CPU's best.
        hwy::ChosenTarget chosen;
        chosen.Update (target);
        return table[chosen.GetIndex()];
    }
}
} // namespace ostra::simd
