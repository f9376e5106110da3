#include "Simd.h"

#include <hwy/highway.h>

#include <atomic>
#include <cstdlib>

namespace ostra::simd
{
namespace
{
    struct NamedTarget
    {
        const char* name;
        Target target;
    };

    // Best first. Highway's EMU128 is the portable target: four lanes in plain C++.
    constexpr NamedTarget namedTargets[] = {
#if HWY_ARCH_X86
        { "avx512", HWY_AVX3 },
        { "avx2", HWY_AVX2 },
        { "sse4", HWY_SSE4 },
#elif HWY_ARCH_ARM
        { "sve2", HWY_SVE2 },
        { "sve", HWY_SVE },
        { "neon", HWY_NEON },
#endif
        { "scalar", HWY_EMU128 },
    };

    std::atomic<Target> forced { 0 };

    bool runs (Target target) noexcept
    {
        // Asked once: CPUID is slow, and in a virtual machine slower still.
        static const auto supported = hwy::SupportedTargets();
        return (target & HWY_TARGETS & supported) != 0 || target == HWY_EMU128;
    }
} // namespace

std::vector<Target> availableTargets()
{
    std::vector<Target> targets;

    for (const auto& t : namedTargets)
        if (runs (t.target))
            targets.push_back (t.target);

    return targets;
}

Target preferredTarget() noexcept
{
    auto limit = forced.load();

    if (limit == 0)
        if (const auto* name = std::getenv ("OSTRA_SIMD"))
            limit = parseTarget (name).value_or (0);

    // Targets are listed best first: skip those better than the limit, then those the CPU lacks.
    bool belowLimit = limit == 0;

    for (const auto& t : namedTargets)
    {
        belowLimit = belowLimit || t.target == limit;

        if (belowLimit && runs (t.target))
            return t.target;
    }

    return HWY_EMU128;
}

void forceTarget (std::optional<Target> target) noexcept
{
    forced.store (target.value_or (0));
}

const char* targetName (Target target) noexcept
{
    for (const auto& t : namedTargets)
        if (t.target == target)
            return t.name;

    return "unknown";
}

std::optional<Target> parseTarget (std::string_view name) noexcept
{
    for (const auto& t : namedTargets)
        if (name == t.name)
            return t.target;

    return std::nullopt;
}
} // namespace ostra::simd
