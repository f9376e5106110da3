#pragma once

// Which vector instructions the audio path runs with. Each stage is written once against Google
// Highway's portable vector ops and compiled for every target Highway knows on the platform
// (x86-64: sse4, avx2, avx512; 64-bit ARM: neon, sve, sve2; everywhere: scalar). A stage picks
// its target when it is prepared, never per sample: the best one the CPU runs, unless the
// environment variable OSTRA_SIMD (or forceTarget, for tests) asks for a lesser one.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ostra::simd
{
/** One of Highway's target bits (HWY_AVX2 and so on). */
using Target = int64_t;

/** The targets the audio path is compiled for that this CPU runs, best first; the last is scalar. */
std::vector<Target> availableTargets();

/** The best available target no better than the one OSTRA_SIMD (or forceTarget) names; the best
    available one when neither names a known target. */
Target preferredTarget() noexcept;

/** Makes preferredTarget start from this target instead of OSTRA_SIMD (nothing: OSTRA_SIMD again). */
void forceTarget (std::optional<Target> target) noexcept;

/** The target's name as OSTRA_SIMD takes it: "scalar", "sse4", "avx2", "avx512", "neon", "sve", "sve2". */
const char* targetName (Target target) noexcept;

/** The target a name stands for, whether or not this CPU runs it; nothing for an unknown name. */
std::optional<Target> parseTarget (std::string_view name) noexcept;
} // namespace ostra::simd
