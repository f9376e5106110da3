#pragma once

// Four-lane arithmetic for the audio path: four floats (the four bands, or a channel pair) and
// two doubles (two bands' LFO phases) per value. Two backends give the same bits:
//   Sse2      the x86-64 baseline, intrinsics;
//   Portable  plain C++ lane by lane, for every other target.
// Each stage of the audio path is written once against these operations; it runs with NativeLanes,
// and the tests run it with both backends and compare lane for lane.
//
// sinCosQuarter and sinTurn are Cephes' single-precision minimax polynomials; sinTurn first
// reduces by quadrant with a three-part pi/2. Accuracy against the C library, tested over dense
// grids: sinCosQuarter |error| <= 1.2e-7 for |x| <= pi/4, sinTurn |error| <= 2.4e-7 for 0..2 pi.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define OSTRA_LANES_SSE2 1
#else
    #define OSTRA_LANES_SSE2 0
#endif

namespace ostra::lanes
{
/** Plain C++, one lane after another, with the SSE2 backend's exact semantics: min and max
    return the second operand unless the first is strictly smaller or larger, masks are bit
    patterns, horizontal sums add lanes 0 + 2 and 1 + 3 first. */
struct Portable
{
    struct Float4
    {
        std::array<float, 4> v;
    };

    struct Double2
    {
        std::array<double, 2> v;
    };

    struct Mask4
    {
        std::array<uint32_t, 4> v;
    };

    template <typename T, typename Op>
    static T map (const T& a, const T& b, Op op) noexcept
    {
        T r;
        for (size_t i = 0; i < a.v.size(); ++i)
            r.v[i] = op (a.v[i], b.v[i]);
        return r;
    }

    static uint32_t bitsOf (float x) noexcept
    {
        uint32_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    static float floatOf (uint32_t b) noexcept
    {
        float x;
        std::memcpy (&x, &b, sizeof x);
        return x;
    }

    static Float4 splat (float x) noexcept { return { { x, x, x, x } }; }
    static Float4 set (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    static Float4 load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    static void store (float* p, Float4 x) noexcept { std::memcpy (p, x.v.data(), sizeof (float) * 4); }
    static float lane (Float4 x, int i) noexcept { return x.v[(size_t) i]; }

    static Float4 min (Float4 a, Float4 b) noexcept
    {
        return map (a, b, [] (float x, float y)
                    { return x < y ? x : y; });
    }
    static Float4 max (Float4 a, Float4 b) noexcept
    {
        return map (a, b, [] (float x, float y)
                    { return x > y ? x : y; });
    }
    static Float4 abs (Float4 a) noexcept
    {
        return map (a, a, [] (float x, float)
                    { return floatOf (bitsOf (x) & 0x7fffffffu); });
    }

    /** Each lane truncated toward zero (as a whole number in float). */
    static Float4 truncate (Float4 a) noexcept
    {
        return map (a, a, [] (float x, float)
                    { return (float) (int32_t) x; });
    }

    /** (v0 + v2) + (v1 + v3). */
    static float sum (Float4 a) noexcept { return (a.v[0] + a.v[2]) + (a.v[1] + a.v[3]); }

    static Mask4 mask (bool a, bool b, bool c, bool d) noexcept
    {
        return { { a ? ~0u : 0u, b ? ~0u : 0u, c ? ~0u : 0u, d ? ~0u : 0u } };
    }

    /** Lanes of a where the mask is set, of b elsewhere. */
    static Float4 select (Mask4 m, Float4 a, Float4 b) noexcept
    {
        Float4 r;
        for (size_t i = 0; i < 4; ++i)
            r.v[i] = floatOf ((m.v[i] & bitsOf (a.v[i])) | (~m.v[i] & bitsOf (b.v[i])));
        return r;
    }

    /** Lanes of a where the mask is set, +0 elsewhere. */
    static Float4 keep (Float4 a, Mask4 m) noexcept { return select (m, a, splat (0.0f)); }

    /** Lanes of a where the mask is clear, +0 elsewhere. */
    static Float4 clear (Float4 a, Mask4 m) noexcept { return select (m, splat (0.0f), a); }

    /** Lanes holding a NaN or an infinity. */
    static Mask4 nonFinite (Float4 a) noexcept
    {
        return mask (! std::isfinite (a.v[0]), ! std::isfinite (a.v[1]), ! std::isfinite (a.v[2]), ! std::isfinite (a.v[3]));
    }

    static bool any (Mask4 m) noexcept { return (m.v[0] | m.v[1] | m.v[2] | m.v[3]) != 0; }

    /** Four (left, right, -, -) pairs, one per band, as one value per channel holding the four bands. */
    static void pairsToChannels (const Float4 (&pairs)[4], Float4& left, Float4& right) noexcept
    {
        left = { { pairs[0].v[0], pairs[1].v[0], pairs[2].v[0], pairs[3].v[0] } };
        right = { { pairs[0].v[1], pairs[1].v[1], pairs[2].v[1], pairs[3].v[1] } };
    }

    static Double2 splat (double x) noexcept { return { { x, x } }; }
    static Double2 load (const double* p) noexcept { return { { p[0], p[1] } }; }
    static void store (double* p, Double2 x) noexcept { std::memcpy (p, x.v.data(), sizeof (double) * 2); }

    /** Lanes 0, 1 of a float value widened to doubles, or lanes 2, 3. */
    static Double2 lowHalf (Float4 a) noexcept { return { { (double) a.v[0], (double) a.v[1] } }; }
    static Double2 highHalf (Float4 a) noexcept { return { { (double) a.v[2], (double) a.v[3] } }; }

    /** Four doubles rounded to four floats. */
    static Float4 toFloat4 (Double2 low, Double2 high) noexcept
    {
        return { { (float) low.v[0], (float) low.v[1], (float) high.v[0], (float) high.v[1] } };
    }

    /** Four doubles truncated toward zero, as floats. */
    static Float4 truncateToFloat4 (Double2 low, Double2 high) noexcept
    {
        return { { (float) (int32_t) low.v[0], (float) (int32_t) low.v[1], (float) (int32_t) high.v[0], (float) (int32_t) high.v[1] } };
    }

    /** Lanes where the double is below the limit. */
    static Mask4 lessThan (Double2 low, Double2 high, double limit) noexcept
    {
        return mask (low.v[0] < limit, low.v[1] < limit, high.v[0] < limit, high.v[1] < limit);
    }

    /** p - 1 where p >= 1, else p: the wrap of a phase known to lie in [0, 2). */
    static Double2 wrapOnce (Double2 p) noexcept
    {
        return { { p.v[0] >= 1.0 ? p.v[0] - 1.0 : p.v[0], p.v[1] >= 1.0 ? p.v[1] - 1.0 : p.v[1] } };
    }

    /** sin x and cos x for |x| <= pi/4. */
    static void sinCosQuarter (Float4 x, Float4& s, Float4& c) noexcept
    {
        for (size_t i = 0; i < 4; ++i)
        {
            const auto xi = x.v[i];
            const auto z = xi * xi;
            s.v[i] = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z + -1.6666654611e-1f) * z * xi + xi;
            c.v[i] = ((2.443315711809948e-5f * z + -1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;
        }
    }

    /** sin x for 0 <= x <= 2 pi. */
    static Float4 sinTurn (Float4 x) noexcept
    {
        Float4 reduced, result;
        std::array<int32_t, 4> quadrant;

        for (size_t i = 0; i < 4; ++i)
        {
            // j = nearest quadrant (ties to even, as the SSE2 conversion), r = x - j pi/2.
            quadrant[i] = (int32_t) std::nearbyint (x.v[i] * 0.63661977236758134f);
            const auto jf = (float) quadrant[i];
            auto r = x.v[i] - jf * 1.5703125f;
            r = r - jf * 4.837512969970703125e-4f;
            reduced.v[i] = r - jf * 7.54978995489188216e-8f;
        }

        Float4 s, c;
        sinCosQuarter (reduced, s, c);

        // Odd quadrants take the cosine; quadrants 2 and 3 flip the sign.
        for (size_t i = 0; i < 4; ++i)
        {
            const auto v = (quadrant[i] & 1) != 0 ? c.v[i] : s.v[i];
            result.v[i] = floatOf (bitsOf (v) ^ ((uint32_t) (quadrant[i] & 2) << 30));
        }

        return result;
    }
};

inline Portable::Float4 operator+ (Portable::Float4 a, Portable::Float4 b) noexcept
{
    return Portable::map (a, b, [] (float x, float y)
                          { return x + y; });
}
inline Portable::Float4 operator- (Portable::Float4 a, Portable::Float4 b) noexcept
{
    return Portable::map (a, b, [] (float x, float y)
                          { return x - y; });
}
inline Portable::Float4 operator* (Portable::Float4 a, Portable::Float4 b) noexcept
{
    return Portable::map (a, b, [] (float x, float y)
                          { return x * y; });
}
inline Portable::Float4 operator/ (Portable::Float4 a, Portable::Float4 b) noexcept
{
    return Portable::map (a, b, [] (float x, float y)
                          { return x / y; });
}
inline Portable::Double2 operator+ (Portable::Double2 a, Portable::Double2 b) noexcept
{
    return Portable::map (a, b, [] (double x, double y)
                          { return x + y; });
}
inline Portable::Double2 operator- (Portable::Double2 a, Portable::Double2 b) noexcept
{
    return Portable::map (a, b, [] (double x, double y)
                          { return x - y; });
}
inline Portable::Double2 operator* (Portable::Double2 a, Portable::Double2 b) noexcept
{
    return Portable::map (a, b, [] (double x, double y)
                          { return x * y; });
}

#if OSTRA_LANES_SSE2

/** SSE2 intrinsics, lane for lane the same results as Portable. */
struct Sse2
{
    struct Float4
    {
        __m128 v;
    };

    struct Double2
    {
        __m128d v;
    };

    struct Mask4
    {
        __m128 v;
    };

    static Float4 splat (float x) noexcept { return { _mm_set1_ps (x) }; }
    static Float4 set (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static Float4 load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    static void store (float* p, Float4 x) noexcept { _mm_storeu_ps (p, x.v); }

    static float lane (Float4 x, int i) noexcept
    {
        alignas (16) float values[4];
        _mm_store_ps (values, x.v);
        return values[i];
    }

    static Float4 min (Float4 a, Float4 b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
    static Float4 max (Float4 a, Float4 b) noexcept { return { _mm_max_ps (a.v, b.v) }; }
    static Float4 abs (Float4 a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
    static Float4 truncate (Float4 a) noexcept { return { _mm_cvtepi32_ps (_mm_cvttps_epi32 (a.v)) }; }

    static float sum (Float4 a) noexcept
    {
        const auto pairs = _mm_add_ps (a.v, _mm_movehl_ps (a.v, a.v));
        return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
    }

    static Mask4 mask (bool a, bool b, bool c, bool d) noexcept
    {
        return { _mm_castsi128_ps (_mm_set_epi32 (d ? -1 : 0, c ? -1 : 0, b ? -1 : 0, a ? -1 : 0)) };
    }

    static Float4 select (Mask4 m, Float4 a, Float4 b) noexcept { return { _mm_or_ps (_mm_and_ps (m.v, a.v), _mm_andnot_ps (m.v, b.v)) }; }
    static Float4 keep (Float4 a, Mask4 m) noexcept { return { _mm_and_ps (a.v, m.v) }; }
    static Float4 clear (Float4 a, Mask4 m) noexcept { return { _mm_andnot_ps (m.v, a.v) }; }

    static Mask4 nonFinite (Float4 a) noexcept
    {
        // x - x is NaN exactly when x is NaN or infinite.
        const auto d = _mm_sub_ps (a.v, a.v);
        return { _mm_cmpunord_ps (d, d) };
    }

    static bool any (Mask4 m) noexcept { return _mm_movemask_ps (m.v) != 0; }

    static void pairsToChannels (const Float4 (&pairs)[4], Float4& left, Float4& right) noexcept
    {
        const auto low = _mm_unpacklo_ps (pairs[0].v, pairs[1].v); // L1 L2 R1 R2
        const auto high = _mm_unpacklo_ps (pairs[2].v, pairs[3].v); // L3 L4 R3 R4
        left = { _mm_movelh_ps (low, high) };
        right = { _mm_movehl_ps (high, low) };
    }

    static Double2 splat (double x) noexcept { return { _mm_set1_pd (x) }; }
    static Double2 load (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
    static void store (double* p, Double2 x) noexcept { _mm_storeu_pd (p, x.v); }
    static Double2 lowHalf (Float4 a) noexcept { return { _mm_cvtps_pd (a.v) }; }
    static Double2 highHalf (Float4 a) noexcept { return { _mm_cvtps_pd (_mm_movehl_ps (a.v, a.v)) }; }
    static Float4 toFloat4 (Double2 low, Double2 high) noexcept { return { _mm_movelh_ps (_mm_cvtpd_ps (low.v), _mm_cvtpd_ps (high.v)) }; }

    static Float4 truncateToFloat4 (Double2 low, Double2 high) noexcept
    {
        return { _mm_cvtepi32_ps (_mm_unpacklo_epi64 (_mm_cvttpd_epi32 (low.v), _mm_cvttpd_epi32 (high.v))) };
    }

    static Mask4 lessThan (Double2 low, Double2 high, double limit) noexcept
    {
        const auto l = _mm_set1_pd (limit);
        return { _mm_shuffle_ps (_mm_castpd_ps (_mm_cmplt_pd (low.v, l)), _mm_castpd_ps (_mm_cmplt_pd (high.v, l)), _MM_SHUFFLE (2, 0, 2, 0)) };
    }

    static Double2 wrapOnce (Double2 p) noexcept
    {
        const auto one = _mm_set1_pd (1.0);
        return { _mm_sub_pd (p.v, _mm_and_pd (_mm_cmpge_pd (p.v, one), one)) };
    }

    static void sinCosQuarter (Float4 x, Float4& s, Float4& c) noexcept
    {
        const auto z = _mm_mul_ps (x.v, x.v);

        auto ps = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (-1.9515295891e-4f), z), _mm_set1_ps (8.3321608736e-3f));
        ps = _mm_add_ps (_mm_mul_ps (ps, z), _mm_set1_ps (-1.6666654611e-1f));
        s.v = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (ps, z), x.v), x.v);

        auto pc = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (2.443315711809948e-5f), z), _mm_set1_ps (-1.388731625493765e-3f));
        pc = _mm_add_ps (_mm_mul_ps (pc, z), _mm_set1_ps (4.166664568298827e-2f));
        c.v = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_mul_ps (pc, z), z), _mm_mul_ps (_mm_set1_ps (0.5f), z)), _mm_set1_ps (1.0f));
    }

    static Float4 sinTurn (Float4 x) noexcept
    {
        const auto j = _mm_cvtps_epi32 (_mm_mul_ps (x.v, _mm_set1_ps (0.63661977236758134f)));
        const auto jf = _mm_cvtepi32_ps (j);
        auto r = _mm_sub_ps (x.v, _mm_mul_ps (jf, _mm_set1_ps (1.5703125f)));
        r = _mm_sub_ps (r, _mm_mul_ps (jf, _mm_set1_ps (4.837512969970703125e-4f)));
        r = _mm_sub_ps (r, _mm_mul_ps (jf, _mm_set1_ps (7.54978995489188216e-8f)));

        Float4 s, c;
        sinCosQuarter ({ r }, s, c);

        const auto odd = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (j, _mm_set1_epi32 (1)), _mm_set1_epi32 (1)));
        const auto sign = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (j, _mm_set1_epi32 (2)), 30));
        const auto v = _mm_or_ps (_mm_and_ps (odd, c.v), _mm_andnot_ps (odd, s.v));
        return { _mm_xor_ps (v, sign) };
    }
};

inline Sse2::Float4 operator+ (Sse2::Float4 a, Sse2::Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline Sse2::Float4 operator- (Sse2::Float4 a, Sse2::Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline Sse2::Float4 operator* (Sse2::Float4 a, Sse2::Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
inline Sse2::Float4 operator/ (Sse2::Float4 a, Sse2::Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
inline Sse2::Double2 operator+ (Sse2::Double2 a, Sse2::Double2 b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline Sse2::Double2 operator- (Sse2::Double2 a, Sse2::Double2 b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline Sse2::Double2 operator* (Sse2::Double2 a, Sse2::Double2 b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }

using NativeLanes = Sse2;
#else
using NativeLanes = Portable;
#endif
} // namespace ostra::lanes
