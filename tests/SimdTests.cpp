/*
 * Runs MotionEngine code under each SIMD target that targetsToTest picks, with ForcedSimdTarget
 * holding the target for its scope. It measures the balance gains and the LFO sine against
 * double-precision references. It then drives a scalar engine and a vector engine with the same
 * random settings and audio, and requires their output, feeds, LFO phases and filter states to
 * agree. Last, it checks that the OSTRA_SIMD environment variable caps the target that
 * preferredTarget reports and that a prepared engine and its LFO bank take up.
 */
#include "dsp/MotionEngine.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace ostra::test
{
namespace
{
    /** Largest |f(x) - reference(x)| over n + 1 evenly spaced points of [from, to]. */
    template <typename Function, typename Reference>
    double worstError (Function f, Reference reference, double from, double to, int n)
    {
        double worst = 0.0;

        for (int i = 0; i <= n; ++i)
        {
            const auto x = from + (to - from) * i / n;
            worst = std::max (worst, std::abs ((double) f (x) - (double) reference (x)));
        }

        return worst;
    }

    /** Equal within 1e-6, or both not finite. */
    bool close (float a, float b)
    {
        // A tolerance alone would reject two infinities, since their difference is NaN and
        // compares false. Any pair where both values are non-finite therefore counts as equal.
        return std::abs (a - b) <= 1.0e-6f || (! std::isfinite (a) && ! std::isfinite (b));
    }

    /** Sets OSTRA_SIMD (or removes it) for as long as it lives. */
    struct Environment
    {
        // setenv's third argument 1 overwrites any existing value. The destructor removes the
        // variable whatever it held before.
        explicit Environment (const char* value)
        {
            if (value != nullptr)
                setenv ("OSTRA_SIMD", value, 1);
            else
                unsetenv ("OSTRA_SIMD");
        }

        ~Environment() { unsetenv ("OSTRA_SIMD"); }
    };
} // namespace

TEST (Simd, BalanceGainsAndSineWithinTheirStatedErrorOnEveryTarget)
{
    for (const auto target : targetsToTest ("Polynomials checked"))
    {
        SCOPED_TRACE (simd::targetName (target));
        ForcedSimdTarget forced (target);

        struct Case
        {
            const char* what;
            std::function<double (double)> ours, reference;
            double from, to;
            int points;
            double bound;
        };

        // The balance gains sqrt2 cos ((pos + 1) pi/4) and sqrt2 sin ((pos + 1) pi/4), our
        // polynomials; the LFO's sine, Highway's: sin of 2 pi p rounded to single precision.
        const Case cases[] = {
            { "balance gain, left",
              [] (double pos)
              { return BandPanStage::balanceGains ((float) pos).first; },
              [] (double pos)
              { return std::cos (((float) pos + 1.0f) * 0.7853982f) * 1.4142135623730951; },
              -1.0,
              1.0,
              200000,
              3.0e-7 },
            { "balance gain, right",
              [] (double pos)
              { return BandPanStage::balanceGains ((float) pos).second; },
              [] (double pos)
              { return std::sin (((float) pos + 1.0f) * 0.7853982f) * 1.4142135623730951; },
              -1.0,
              1.0,
              200000,
              3.0e-7 },
            { "LFO sine",
              [] (double p)
              { return LfoBank::shapeValue (LfoBank::sine, p); },
              [] (double p)
              { return std::sin ((double) (float) (p * 6.283185307179586)); },
              0.0,
              0.999999,
              400000,
              2.4e-7 },
        };

        // The LFO sine's reference rounds 2πp to float before taking sin. Its bound therefore
        // measures the polynomial, not the rounding of the argument.
        for (const auto& c : cases)
            EXPECT_LE (worstError (c.ours, c.reference, c.from, c.to, c.points), c.bound) << c.what;
    }
}

TEST (Simd, EveryTargetFollowsTheScalarTargetWithin1e6)
{
    // Crossovers crossing and gliding, every shape (and an unknown one), tempi that need the
    // general phase wrap, the mono lock, solo and bypass, non-finite input, chunks of any length.
    for (const auto target : targetsToTest ("Compared with the scalar target"))
    {
        SCOPED_TRACE (simd::targetName (target));
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::uniform_int_distribution<int> length (0, 64);
        // Settings takes phase offsets as pointers to atomics. Both engines read these same four.
        std::array<std::atomic<float>, 4> offsets {};

        MotionEngine scalar, vector;
        const auto setup = setupAt (44100.0);

        // Both engines are prepared identically, so any later difference comes from the target
        // alone.
        for (auto* engine : { &scalar, &vector })
            engine->prepare (setup, { 300.0f, 200.0f, 9000.0f }, 0.8f, 0.7f);

        scalar.useTarget (simd::availableTargets().back());
        vector.useTarget (target);
        ASSERT_STREQ (simd::targetName (scalar.target()), "scalar");

        LiveFeed scalarFeed, vectorFeed;
        int compared = 0;

        for (int block = 0; block < 400; ++block)
        {
            MotionEngine::Settings settings;

            for (size_t b = 0; b < 4; ++b)
            {
                // On blocks 7, 57, 107 and so on, every band gets a large negative rate, which
                // forces the general phase wrap.
                settings.lfo.rates[b] = block % 50 == 7 ? -2.0e5 : 20.0 * unit (rng);
                // unit is below 1, so (int) (unit × 8) is 0 to 7, and shapes run from -1 to 6.
                settings.lfo.shapes[b] = (int) (unit (rng) * 8.0f) - 1;
                settings.lfo.phaseOffsets[b] = &offsets[b];
                offsets[b] = 360.0f * unit (rng);
                settings.bands.pans[b] = 2.0f * unit (rng) - 1.0f;
                settings.bands.depths[b] = unit (rng);
                settings.bands.widths[b] = 2.0f * unit (rng);
                settings.bands.active[b] = unit (rng) > 0.3f;
            }

            settings.bands.lowMono = block % 3 == 0;
            // The cutoffs are drawn independently from overlapping ranges (50–800, 250–5000 and
            // 1200–16000). The second can fall below the first, so crossovers cross.
            const BandSplitter::Cutoffs crossovers { 50.0f + 750.0f * unit (rng), 250.0f + 4750.0f * unit (rng), 1200.0f + 14800.0f * unit (rng) };
            const auto mix = unit (rng) < 0.5f ? 1.0f : 0.3f;

            for (auto* engine : { &scalar, &vector })
                engine->setTargets (crossovers, mix, 1.0f);

            // Chunks run from 0 to 64 samples, tripled to up to 192 on every fifth block. A length
            // of 0 is passed too.
            const auto n = length (rng) * (block % 5 == 0 ? 3 : 1);
            std::vector<float> left ((size_t) n), right ((size_t) n);

            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = unit (rng) - 0.5f;
                // On blocks 13, 110, 207 and 304, the middle right sample is infinite. If n is 0,
                // the loop does not run and no infinity is written.
                right[(size_t) i] = block % 97 == 13 && i == n / 2 ? std::numeric_limits<float>::infinity() : unit (rng) - 0.5f;
            }

            // The scalar engine gets copies because process writes its result into the buffers it
            // is given.
            auto scalarLeft = left, scalarRight = right;
            scalar.process (scalarLeft.data(), scalarRight.data(), n, settings, scalarFeed);
            vector.process (left.data(), right.data(), n, settings, vectorFeed);

            for (size_t i = 0; i < (size_t) n; ++i)
            {
                ASSERT_PRED2 (close, scalarLeft[i], left[i]) << "block " << block << ", sample " << i;
                ASSERT_PRED2 (close, scalarRight[i], right[i]) << "block " << block << ", sample " << i;
            }

            for (size_t b = 0; b < 4; ++b)
            {
                ASSERT_PRED2 (close, scalarFeed.bandLevel (b), vectorFeed.bandLevel (b)) << "block " << block;
                ASSERT_PRED2 (close, scalarFeed.bandPosition (b), vectorFeed.bandPosition (b)) << "block " << block;
                ASSERT_EQ (scalar.lfo().phase ((int) b), vector.lfo().phase ((int) b)) << "block " << block;
            }

            // Compares all four state values of each of the three filters on both channels, so a
            // drift in filter memory is caught even before it shows in the output.
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 3; ++k)
                    for (size_t s = 0; s < 4; ++s)
                        ASSERT_PRED2 (close, scalar.splitter().filter (c, k).state()[s], vector.splitter().filter (c, k).state()[s]);

            compared += n;
            scalarFeed.discardFrames();
            vectorFeed.discardFrames();
        }

        // Lengths average 32, about 45 per block with the tripled ones, so 400 blocks give roughly
        // 18000 samples. 10000 is a floor on that.
        EXPECT_GT (compared, 10000);
    }
}

TEST (Simd, OstraSimdCapsTheTargetAStageIsPreparedWith)
{
    const auto available = simd::availableTargets();
    // availableTargets lists the best target first and the scalar target last.
    const auto best = available.front();
    const auto scalar = available.back();

    // The best available target no better than the one named.
    auto capped = [&] (const char* name)
    {
        const auto named = simd::parseTarget (name);
        EXPECT_TRUE (named.has_value()) << name;

        // Walks from best to worst and returns the first available target no better than the named
        // one. For example, naming avx512 where avx2 is the best available gives avx2.
        for (const auto t : available)
            if (t >= *named) // Highway's better targets have the lower bits
                return t;

        return scalar;
    };

    struct Case
    {
        const char* value;
        simd::Target expected;
    };

    const Case cases[] = {
        { nullptr, best },
        { "scalar", scalar },
        { "avx512", capped ("avx512") },
        { "avx2", capped ("avx2") },
        { "sse4", capped ("sse4") },
        { "AVX2", best }, // names are lower case; anything else is ignored
        { "", best },
        { "mmx", best },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value == nullptr ? "(unset)" : c.value);
        Environment environment (c.value);
        EXPECT_EQ (simd::preferredTarget(), c.expected);

        // An engine prepared while the variable is set takes the capped target, both for itself
        // and for its LFO bank.
        MotionEngine engine;
        engine.prepare (setupAt (48000.0), { 200.0f, 1000.0f, 5000.0f }, 1.0f, 1.0f);
        EXPECT_EQ (engine.target(), c.expected);
        EXPECT_EQ (engine.lfo().target(), c.expected);
    }

    // A test's forced target wins over the environment.
    Environment environment ("scalar");
    // forced is declared after environment, so it is destroyed first and the variable outlives the
    // forced target.
    ForcedSimdTarget forced (best);
    EXPECT_EQ (simd::preferredTarget(), best);
}
} // namespace ostra::test
