/*
 * Measures the scalar sine and cosine polynomials in simd against double-precision std::sin and
 * std::cos over sampled ranges, using worstError. When SSE2 is built in, it also requires the
 * four-lane versions to return exactly the scalar results in their lowest lane.
 */
#include "dsp/SimdMath.h"

#include <gtest/gtest.h>

namespace ostra::test
{
namespace
{
    /** Largest |f(x) - reference(x)| over n + 1 evenly spaced points of [from, to]. */
    template <typename Function, typename Reference>
    double worstError (Function f, Reference reference, float from, float to, int n)
    {
        double worst = 0.0;

        for (int i = 0; i <= n; ++i)
        {
            // The point is computed in float, as the functions under test receive it, and is only
            // widened to double for the difference.
            const auto x = from + (to - from) * (float) i / (float) n;
            worst = std::max (worst, std::abs ((double) f (x) - (double) reference (x)));
        }

        return worst;
    }

#if OSTRA_SIMD_SSE2
    float lane0 (simd::Float4 v)
    {
        // Returns the lowest of the four lanes. With _mm_set1_ps, every lane holds the same input.
        return _mm_cvtss_f32 (v);
    }
#endif
} // namespace

TEST (SimdMath, QuarterTurnSineAndCosineWithinTheStatedError)
{
    // This is pi/4 rounded to float. The quarter-turn functions are measured only over [-pi/4,
    // pi/4].
    constexpr float quarter = 0.7853982f;
    const auto sine = [] (float x)
    { float s, c; simd::sinCosQuarterScalar (x, s, c); return s; };
    const auto cosine = [] (float x)
    { float s, c; simd::sinCosQuarterScalar (x, s, c); return c; };

    EXPECT_LE (worstError (
                   sine,
                   [] (float x)
                   { return std::sin ((double) x); },
                   -quarter,
                   quarter,
                   200000),
               1.2e-7);
    EXPECT_LE (worstError (
                   cosine,
                   [] (float x)
                   { return std::cos ((double) x); },
                   -quarter,
                   quarter,
                   200000),
               1.2e-7);

    // The balance gains built from them: sqrt2 cos ((pos + 1) pi/4) = cos u - sin u, u = pos pi/4.
    const auto leftGain = [] (float pos)
    { float s, c; simd::sinCosQuarterScalar (pos * 0.7853982f, s, c); return c - s; };
    // For example, pos = 0 gives u = 0 and cos − sin = 1 = sqrt2 cos (pi/4). pos = 1 gives u =
    // pi/4 and 0 = sqrt2 cos (pi/2).
    EXPECT_LE (worstError (
                   leftGain,
                   [] (float pos)
                   { return cosf ((pos + 1.0f) * 0.7853982f) * 1.4142135f; },
                   -1.0f,
                   1.0f,
                   200000),
               3.0e-7);
}

TEST (SimdMath, FullTurnSineWithinTheStatedError)
{
    EXPECT_LE (worstError ([] (float x)
                           { return simd::sinTurnScalar (x); },
                           [] (float x)
                           { return std::sin ((double) x); },
                           0.0f,
                           6.2831855f,
                           400000),
               2.4e-7);
}

#if OSTRA_SIMD_SSE2
TEST (SimdMath, FourLanesGiveTheSameValuesAsTheScalarFormulas)
{
    for (int i = 0; i <= 100000; ++i)
    {
        const auto x = 6.2831855f * (float) i / 100000.0f;
        ASSERT_EQ (lane0 (simd::sinTurn (_mm_set1_ps (x))), simd::sinTurnScalar (x)) << x;

        // u = x / 8 - pi/4 maps the swept [0, 2pi] onto about [-pi/4, 0], inside the quarter-turn
        // range.
        const auto u = x / 8.0f - 0.7853982f;
        simd::Float4 s, c;
        simd::sinCosQuarter (_mm_set1_ps (u), s, c);
        float ss, cc;
        simd::sinCosQuarterScalar (u, ss, cc);
        ASSERT_EQ (lane0 (s), ss);
        ASSERT_EQ (lane0 (c), cc);
    }
}
#endif
} // namespace ostra::test
