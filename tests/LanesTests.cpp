/*
 * Checks the four-lane float arithmetic used by the motion engine. The portable quarter-turn sine
 * and cosine and the full-turn sine are measured against double-precision references. When SSE2
 * lanes are built, every lane operation, and then a whole MotionEngine run, must give exactly the
 * portable bits. The engine comparison feeds both variants the same randomised settings and input
 * in chunks of random length, and compares samples, meter levels, positions, LFO phases and filter
 * state bit for bit.
 */
#include "dsp/MotionEngine.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace ostra::test
{
namespace
{
    using Portable = lanes::Portable;

    /** Largest |f(x) - reference(x)| over n + 1 evenly spaced points of [from, to]. */
    template <typename Function, typename Reference>
    double worstError (Function f, Reference reference, float from, float to, int n)
    {
        // Errors are measured in double, so the float function is judged against a more precise
        // reference.
        double worst = 0.0;

        for (int i = 0; i <= n; ++i)
        {
            // x is built in float, just as the function receives it; i runs from 0 to n, so both
            // ends of the range are included.
            const auto x = from + (to - from) * (float) i / (float) n;
            worst = std::max (worst, std::abs ((double) f (x) - (double) reference (x)));
        }

        return worst;
    }

    // The argument goes into a Float4, and the scalar result is read back from lane 0.
    float sinTurn (float x) { return Portable::lane (Portable::sinTurn (Portable::splat (x)), 0); }

    std::pair<float, float> sinCosQuarter (float x)
    {
        Portable::Float4 s, c;
        // The sine and cosine come back through the two output arguments.
        Portable::sinCosQuarter (Portable::splat (x), s, c);
        return { Portable::lane (s, 0), Portable::lane (c, 0) };
    }

    /** Both arrays hold the same bits (NaNs included). */
    template <typename T, size_t N>
    bool sameBits (const std::array<T, N>& a, const std::array<T, N>& b)
    {
        // A byte comparison treats a NaN as equal to a NaN with the same bits and tells 0 from -0,
        // which == on floats cannot do.
        return std::memcmp (a.data(), b.data(), sizeof (T) * N) == 0;
    }
} // namespace

TEST (Lanes, QuarterTurnSineAndCosineWithinTheStatedError)
{
    // pi / 4 rounded to float, the edge of the quarter-turn range.
    constexpr float quarter = 0.7853982f;
    // 200001 points across [-pi/4, pi/4] must each stay within 1.2e-7 of the double sine, and the
    // same holds below for the cosine.
    EXPECT_LE (worstError ([] (float x)
                           { return sinCosQuarter (x).first; },
                           [] (float x)
                           { return std::sin ((double) x); },
                           -quarter,
                           quarter,
                           200000),
               1.2e-7);
    EXPECT_LE (worstError ([] (float x)
                           { return sinCosQuarter (x).second; },
                           [] (float x)
                           { return std::cos ((double) x); },
                           -quarter,
                           quarter,
                           200000),
               1.2e-7);

    // The balance gains built from them: sqrt2 cos ((pos + 1) pi/4) = cos u - sin u, u = pos pi/4.
    const auto leftGain = [] (float pos)
    {
        // Scaling pos in [-1, 1] by pi/4 keeps u inside the quarter range that sinCosQuarter is
        // tested on above.
        const auto [s, c] = sinCosQuarter (pos * 0.7853982f);
        return c - s;
    };
    // The combined left gain must stay within 3e-7 of the float reference across every position.
    EXPECT_LE (worstError (
                   leftGain,
                   [] (float pos)
                   { return cosf ((pos + 1.0f) * 0.7853982f) * 1.4142135f; },
                   -1.0f,
                   1.0f,
                   200000),
               3.0e-7);
}

TEST (Lanes, FullTurnSineWithinTheStatedError)
{
    // The full-turn sine is checked from 0 to 2 pi (rounded to float) over 400001 points, within
    // 2.4e-7.
    EXPECT_LE (worstError (
                   sinTurn,
                   [] (float x)
                   { return std::sin ((double) x); },
                   0.0f,
                   6.2831855f,
                   400000),
               2.4e-7);
}

#if OSTRA_LANES_SSE2
using Sse2 = lanes::Sse2;

TEST (Lanes, Sse2GivesThePortableBitsForEveryOperation)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> wide (-3.0f, 3.0f);
    // Signed zeros, plus and minus one, a quiet NaN, infinity and a denormal (1e-40) are included,
    // so the comparison covers edge values as well as ordinary ones.
    const float specials[] = { 0.0f, -0.0f, 1.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e-40f };

    auto same = [] (Portable::Float4 p, Sse2::Float4 s)
    {
        std::array<float, 4> a, b;
        Portable::store (a.data(), p);
        Sse2::store (b.data(), s);
        return sameBits (a, b);
    };

    for (int i = 0; i < 20000; ++i)
    {
        std::array<float, 4> x, y;
        for (size_t k = 0; k < 4; ++k)
        {
            // On every seventh iteration x takes its lanes from the special values, rotated by
            // lane and iteration.
            x[k] = i % 7 == 0 ? specials[(size_t) (i + (int) k) % 7] : wide (rng);
            y[k] = wide (rng);
        }

        const auto px = Portable::load (x.data()), py = Portable::load (y.data());
        const auto sx = Sse2::load (x.data()), sy = Sse2::load (y.data());
        // The four mask lanes come from unrelated conditions, so every pattern of true and false
        // turns up.
        const auto m = std::array<bool, 4> { x[0] < y[0], x[1]<0.0f, i % 2 == 0, y[3]> 1.0f };
        const auto pm = Portable::mask (m[0], m[1], m[2], m[3]);
        const auto sm = Sse2::mask (m[0], m[1], m[2], m[3]);

        ASSERT_TRUE (same (px + py, sx + sy));
        ASSERT_TRUE (same (px * py - px / py, sx * sy - sx / sy));
        ASSERT_TRUE (same (Portable::min (px, py), Sse2::min (sx, sy)));
        ASSERT_TRUE (same (Portable::max (px, py), Sse2::max (sx, sy)));
        ASSERT_TRUE (same (Portable::abs (px), Sse2::abs (sx)));
        // Scaling by 1000 gives truncate values of up to a few thousand, with fractions to drop.
        ASSERT_TRUE (same (Portable::truncate (py * Portable::splat (1000.0f)), Sse2::truncate (sy * Sse2::splat (1000.0f))));
        ASSERT_TRUE (same (Portable::select (pm, px, py), Sse2::select (sm, sx, sy)));
        ASSERT_TRUE (same (Portable::keep (px, pm), Sse2::keep (sx, sm)));
        ASSERT_TRUE (same (Portable::clear (px, pm), Sse2::clear (sx, sm)));
        // nonFinite is compared only through any(), so only the combined true or false has to
        // agree.
        ASSERT_EQ (Portable::any (Portable::nonFinite (px)), Sse2::any (Sse2::nonFinite (sx)));
        // The horizontal sum must produce the same bits, which requires both variants to add the
        // lanes in the same order.
        ASSERT_EQ (std::bit_cast<uint32_t> (Portable::sum (py)), std::bit_cast<uint32_t> (Sse2::sum (sy)));

        // 2.0943951 is 2 pi / 3, so |y| < 3 keeps the turn inside [0, 2 pi).
        const auto turn = Portable::abs (py) * Portable::splat (2.0943951f);
        ASSERT_TRUE (same (Portable::sinTurn (turn), Sse2::sinTurn (Sse2::abs (sy) * Sse2::splat (2.0943951f))));
        Portable::Float4 ps, pc;
        Sse2::Float4 ss, sc;
        // A quarter of y lies within +-0.75, which is inside the quarter-turn range of +-0.785.
        Portable::sinCosQuarter (py * Portable::splat (0.25f), ps, pc);
        Sse2::sinCosQuarter (sy * Sse2::splat (0.25f), ss, sc);
        ASSERT_TRUE (same (ps, ss) && same (pc, sc));

        // Four doubles are loaded as two pairs, a low pair d[0..1] and a high pair d[2..3], for
        // the double-lane operations.
        const std::array<double, 4> d { std::abs (y[0]), std::abs (y[1]) * 0.6, std::abs (y[2]) * 0.3, 0.5 };
        const auto pl = Portable::load (d.data()), ph = Portable::load (d.data() + 2);
        const auto sl = Sse2::load (d.data()), sh = Sse2::load (d.data() + 2);
        ASSERT_TRUE (same (Portable::toFloat4 (pl * pl, ph - pl), Sse2::toFloat4 (sl * sl, sh - sl)));
        ASSERT_TRUE (same (Portable::truncateToFloat4 (pl * Portable::splat (16.0), ph), Sse2::truncateToFloat4 (sl * Sse2::splat (16.0), sh)));
        ASSERT_TRUE (same (Portable::select (Portable::lessThan (pl, ph, 0.5), px, py), Sse2::select (Sse2::lessThan (sl, sh, 0.5), sx, sy)));

        std::array<double, 2> a, b;
        // The stores mix double-lane results with float halves converted from the Float4 inputs.
        Portable::store (a.data(), Portable::wrapOnce (pl) + Portable::lowHalf (px) * Portable::highHalf (py));
        Sse2::store (b.data(), Sse2::wrapOnce (sl) + Sse2::lowHalf (sx) * Sse2::highHalf (sy));
        ASSERT_TRUE (sameBits (a, b));
    }
}

TEST (Lanes, EveryStageAndTheWholePathGiveThePortableBits)
{
    // Crossovers crossing and gliding, every shape (and an unknown one), tempi that need the
    // general phase wrap, the mono lock, solo and bypass, non-finite input, chunks of any length.
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_int_distribution<int> length (0, 64);
    // The settings refer to the phase offsets through pointers, so the values live here and are
    // rewritten before each block.
    std::array<std::atomic<float>, 4> offsets {};

    MotionEngine portable, native;
    const auto setup = setupAt (44100.0);

    // The middle crossover (200) lies below the first (300), so both engines start with crossed
    // cutoffs.
    for (auto* engine : { &portable, &native })
        engine->prepare (setup, { 300.0f, 200.0f, 9000.0f }, 0.8f, 0.7f);

    LiveFeed portableFeed, nativeFeed;
    int compared = 0;

    for (int block = 0; block < 400; ++block)
    {
        MotionEngine::Settings settings;

        for (size_t b = 0; b < 4; ++b)
        {
            // On blocks 7, 57, 107 and so on a rate of -200 kHz moves the phase several turns
            // backwards per sample at 44.1 kHz.
            settings.lfo.rates[b] = block % 50 == 7 ? -2.0e5 : 20.0 * unit (rng);
            // Shapes are drawn from -1 to 6.
            settings.lfo.shapes[b] = (int) (unit (rng) * 8.0f) - 1;
            settings.lfo.phaseOffsets[b] = &offsets[b];
            offsets[b] = 360.0f * unit (rng);
            settings.placement.pans[b] = 2.0f * unit (rng) - 1.0f;
            settings.placement.depths[b] = unit (rng);
            settings.placement.widths[b] = 2.0f * unit (rng);
            // About 70 % of bands are active in any block.
            settings.placement.active[b] = unit (rng) > 0.3f;
        }

        settings.placement.lowMono = block % 3 == 0;
        // The three random ranges overlap, so the crossovers are often out of order.
        const BandSplitter::Cutoffs crossovers { 50.0f + 750.0f * unit (rng), 250.0f + 4750.0f * unit (rng), 1200.0f + 14800.0f * unit (rng) };

        const auto mix = unit (rng) < 0.5f ? 1.0f : 0.3f;

        for (auto* engine : { &portable, &native })
            engine->setTargets (crossovers, mix, 1.0f);

        // Chunks run from 0 to 64 samples, tripled on every fifth block to at most 192; empty
        // chunks occur too.
        const auto n = length (rng) * (block % 5 == 0 ? 3 : 1);
        std::vector<float> left ((size_t) n), right ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = unit (rng) - 0.5f;
            // On blocks 13, 110, 207 and 304 one right-channel sample is infinite.
            right[(size_t) i] = block % 97 == 13 && i == n / 2 ? std::numeric_limits<float>::infinity() : unit (rng) - 0.5f;
        }

        // The portable engine works on copies, while the SSE2 engine processes the original
        // vectors in place, so both start from the same samples.
        auto portableLeft = left, portableRight = right;
        portable.process<Portable> (portableLeft.data(), portableRight.data(), n, settings, portableFeed);
        native.process<Sse2> (left.data(), right.data(), n, settings, nativeFeed);

        const auto sameSamples = [] (const std::vector<float>& a, const std::vector<float>& b)
        { return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0); };
        ASSERT_TRUE (sameSamples (portableLeft, left)) << "block " << block;
        ASSERT_TRUE (sameSamples (portableRight, right)) << "block " << block;

        for (size_t b = 0; b < 4; ++b)
        {
            // Levels and positions are compared as raw bits, so non-finite values must match too.
            ASSERT_EQ (std::bit_cast<uint32_t> (portableFeed.bandLevel (b)), std::bit_cast<uint32_t> (nativeFeed.bandLevel (b))) << "block " << block;
            ASSERT_EQ (std::bit_cast<uint32_t> (portableFeed.bandPosition (b)), std::bit_cast<uint32_t> (nativeFeed.bandPosition (b))) << "block " << block;
            ASSERT_EQ (portable.lfo().phase ((int) b), native.lfo().phase ((int) b));
        }

        // Each channel has three crossover filters, and their internal state must also match bit
        // for bit.
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE (sameBits (portable.splitter().filter (c, k).state(), native.splitter().filter (c, k).state()));

        compared += n;
        portableFeed.discardFrames();
        nativeFeed.discardFrames();
    }

    // Random chunk lengths could add up to very little, so the run must have compared more than
    // 10000 samples in all.
    EXPECT_GT (compared, 10000);
}
#endif
} // namespace ostra::test
