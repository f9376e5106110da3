#pragma once

#include <algorithm>
#include <cmath>

namespace ostra
{
/** Width and constant-power balance of one band's stereo pair. */
struct BandPanStage
{
    struct Pair
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    /** pos = v depth + pan, limited to [-1, 1] (-1 hard left, +1 hard right). */
    static float position (float lfoValue, float depth, float pan) noexcept
    {
        const auto pos = lfoValue * depth + pan;
        return pos < -1.0f ? -1.0f : std::min (1.0f, pos);
    }

    /** mid = (L + R) / 2, side = w (L - R) / 2, theta = (pos + 1) pi / 4;
        left = sqrt2 cos (theta) (mid + side), right = sqrt2 sin (theta) (mid - side). */
    static Pair process (float left, float right, float pos, float width) noexcept
    {
        const auto mid = (right + left) * 0.5f;
        const auto side = (left - right) * 0.5f * width;
        const auto theta = (pos + 1.0f) * 0.7853982f;
        return { std::cos (theta) * 1.4142135f * (side + mid),
                 std::sin (theta) * 1.4142135f * (mid - side) };
    }
};
} // namespace ostra
