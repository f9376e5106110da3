#pragma once

// Four-lane sine and cosine for the audio path, where the four lanes are the four bands.
//
// Accuracy, checked against the C library by the tests over dense grids of their ranges:
//   sinCosQuarter:  |error| <= 1.2e-7 for |x| <= pi/4 (+ a few ulps)
//   sinTurn:        |error| <= 2.4e-7 for 0 <= x <= 2 pi (+ a few ulps)
// Both are Cephes' single-precision minimax polynomials; sinTurn first reduces by quadrant with a
// three-part pi/2. SSE2 is the x86-64 baseline; elsewhere the same formulas run lane by lane.

#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define OSTRA_SIMD_SSE2 1
#else
    #define OSTRA_SIMD_SSE2 0
#endif

namespace ostra::simd
{
#if OSTRA_SIMD_SSE2

using Float4 = __m128;

inline Float4 splat (float v) noexcept { return _mm_set1_ps (v); }

/** sin x and cos x for |x| <= pi/4. */
inline void sinCosQuarter (Float4 x, Float4& s, Float4& c) noexcept
{
    const auto z = _mm_mul_ps (x, x);

    auto ps = _mm_add_ps (_mm_mul_ps (splat (-1.9515295891e-4f), z), splat (8.3321608736e-3f));
    ps = _mm_add_ps (_mm_mul_ps (ps, z), splat (-1.6666654611e-1f));
    s = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (ps, z), x), x);

    auto pc = _mm_add_ps (_mm_mul_ps (splat (2.443315711809948e-5f), z), splat (-1.388731625493765e-3f));
    pc = _mm_add_ps (_mm_mul_ps (pc, z), splat (4.166664568298827e-2f));
    c = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_mul_ps (pc, z), z), _mm_mul_ps (splat (0.5f), z)), splat (1.0f));
}

/** sin x for 0 <= x <= 2 pi. */
inline Float4 sinTurn (Float4 x) noexcept
{
    // j = nearest quadrant, r = x - j pi/2 in [-pi/4, pi/4].
    const auto j = _mm_cvtps_epi32 (_mm_mul_ps (x, splat (0.63661977236758134f)));
    const auto jf = _mm_cvtepi32_ps (j);
    auto r = _mm_sub_ps (x, _mm_mul_ps (jf, splat (1.5703125f)));
    r = _mm_sub_ps (r, _mm_mul_ps (jf, splat (4.837512969970703125e-4f)));
    r = _mm_sub_ps (r, _mm_mul_ps (jf, splat (7.54978995489188216e-8f)));

    Float4 s, c;
    sinCosQuarter (r, s, c);

    // Odd quadrants take the cosine; quadrants 2 and 3 flip the sign.
    const auto odd = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (j, _mm_set1_epi32 (1)), _mm_set1_epi32 (1)));
    const auto sign = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (j, _mm_set1_epi32 (2)), 30));
    const auto v = _mm_or_ps (_mm_and_ps (odd, c), _mm_andnot_ps (odd, s));
    return _mm_xor_ps (v, sign);
}

#endif

/** Lane-by-lane versions of the same formulas, for tests and platforms without SSE2. */
inline void sinCosQuarterScalar (float x, float& s, float& c) noexcept
{
    const auto z = x * x;
    s = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z + -1.6666654611e-1f) * z * x + x;
    c = ((2.443315711809948e-5f * z + -1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;
}

inline float sinTurnScalar (float x) noexcept
{
    const auto j = (int32_t) std::nearbyint (x * 0.63661977236758134f);
    const auto jf = (float) j;
    auto r = x - jf * 1.5703125f;
    r = r - jf * 4.837512969970703125e-4f;
    r = r - jf * 7.54978995489188216e-8f;

    float s, c;
    sinCosQuarterScalar (r, s, c);
    const auto v = (j & 1) != 0 ? c : s;
    return (j & 2) != 0 ? -v : v;
}
} // namespace ostra::simd
