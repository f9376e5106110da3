#include "MotionEngine.h"

#include "SimdMath.h"

namespace ostra
{
void MotionEngine::prepare (double newSampleRate, const std::array<float, 3>& crossovers, float mix, float gain) noexcept
{
    sampleRate = newSampleRate;
    splitter.prepare (newSampleRate, crossovers);

    mixSmoother.reset (newSampleRate, mixRampSeconds);
    outputGainSmoother.reset (newSampleRate, mixRampSeconds);
    mixSmoother.setCurrentAndTargetValue (mix);
    outputGainSmoother.setCurrentAndTargetValue (gain);
}

void MotionEngine::setTargets (const std::array<float, 3>& crossovers, float mix, float gain) noexcept
{
    splitter.setTargets (crossovers);
    mixSmoother.setTargetValue (mix);
    outputGainSmoother.setTargetValue (gain);
}

double MotionEngine::offsetInTurns (size_t band, float offsetDegrees) noexcept
{
    // offset / 360 in double, divided again only when the offset moved: the same value, cheaper.
    if (offsetDegrees != lastOffsets[band])
    {
        lastOffsets[band] = offsetDegrees;
        offsetTurns[band] = (double) offsetDegrees / 360.0;
    }

    return offsetTurns[band];
}

#if OSTRA_SIMD_SSE2

namespace
{
    constexpr int chunkSize = 64;

    inline simd::Float4 laneMask (bool a, bool b, bool c, bool d) noexcept
    {
        return _mm_castsi128_ps (_mm_set_epi32 (d ? -1 : 0, c ? -1 : 0, b ? -1 : 0, a ? -1 : 0));
    }

    inline simd::Float4 select (simd::Float4 mask, simd::Float4 whenSet, simd::Float4 otherwise) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, whenSet), _mm_andnot_ps (mask, otherwise));
    }

    inline float horizontalSum (simd::Float4 v) noexcept
    {
        const auto pairs = _mm_add_ps (v, _mm_movehl_ps (v, v));
        return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
    }

    /** Four doubles (two registers) rounded to four floats in one register. */
    inline simd::Float4 toFloats (__m128d low, __m128d high) noexcept
    {
        return _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
    }

    /** The four bands' LFO shapes, each lane with its own shape, evaluated exactly as
        MotionLfo::shapeValue does, except that Sine uses the four-lane sine. */
    struct ShapeLanes
    {
        explicit ShapeLanes (const std::array<int, 4>& shapes) noexcept
        {
            for (int shape = 0; shape < 6; ++shape)
            {
                auto is = [&] (size_t b)
                { return shapes[b] == shape || (shape == MotionLfo::sine && (shapes[b] < 0 || shapes[b] > 5)); };
                masks[shape] = laneMask (is (0), is (1), is (2), is (3));
                used[(size_t) shape] = is (0) || is (1) || is (2) || is (3);
            }
        }

        /** Values at phases p (lanes 0-1 in low, 2-3 in high), each in [0, 1). */
        simd::Float4 values (__m128d low, __m128d high) const noexcept
        {
            using namespace simd;
            auto v = _mm_setzero_ps();

            if (used[MotionLfo::sine])
            {
                const auto twoPi = _mm_set1_pd (6.283185307179586);
                v = select (masks[MotionLfo::sine], sinTurn (toFloats (_mm_mul_pd (low, twoPi), _mm_mul_pd (high, twoPi))), v);
            }

            if (used[MotionLfo::triangle])
            {
                const auto centred = _mm_sub_ps (toFloats (low, high), splat (0.5f));
                const auto magnitude = _mm_andnot_ps (splat (-0.0f), centred);
                v = select (masks[MotionLfo::triangle], _mm_sub_ps (splat (1.0f), _mm_mul_ps (splat (4.0f), magnitude)), v);
            }

            if (used[MotionLfo::square])
            {
                // p < 0.5 is decided in double precision, as in the scalar formula.
                const auto half = _mm_set1_pd (0.5);
                const auto below = _mm_shuffle_ps (_mm_castpd_ps (_mm_cmplt_pd (low, half)), _mm_castpd_ps (_mm_cmplt_pd (high, half)), _MM_SHUFFLE (2, 0, 2, 0));
                v = select (masks[MotionLfo::square], select (below, splat (1.0f), splat (-1.0f)), v);
            }

            const auto one = _mm_set1_pd (1.0), two = _mm_set1_pd (2.0);

            if (used[MotionLfo::sawUp])
                v = select (masks[MotionLfo::sawUp], toFloats (_mm_sub_pd (_mm_mul_pd (two, low), one), _mm_sub_pd (_mm_mul_pd (two, high), one)), v);

            if (used[MotionLfo::sawDown])
                v = select (masks[MotionLfo::sawDown], toFloats (_mm_sub_pd (one, _mm_mul_pd (two, low)), _mm_sub_pd (one, _mm_mul_pd (two, high))), v);

            if (used[MotionLfo::randomHold])
            {
                // k = floor (16 p); h = (20077 k + 12345) mod 65536, exact in single precision.
                const auto sixteen = _mm_set1_pd (16.0);
                const auto k = _mm_unpacklo_epi64 (_mm_cvttpd_epi32 (_mm_mul_pd (low, sixteen)), _mm_cvttpd_epi32 (_mm_mul_pd (high, sixteen)));
                const auto x = _mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (k), splat (20077.0f)), splat (12345.0f));
                const auto wraps = _mm_cvtepi32_ps (_mm_cvttps_epi32 (_mm_mul_ps (x, splat (1.0f / 65536.0f))));
                const auto h = _mm_sub_ps (x, _mm_mul_ps (wraps, splat (65536.0f)));
                v = select (masks[MotionLfo::randomHold], _mm_sub_ps (_mm_div_ps (h, splat (32767.5f)), splat (1.0f)), v);
            }

            return v;
        }

        simd::Float4 masks[6];
        std::array<bool, 6> used;
    };
} // namespace

void MotionEngine::process (float* left, float* right, int numSamples, const Block& block, LiveFeed& feed) noexcept
{
    using namespace simd;

    const auto& bands = block.bands;
    std::array<double, 4> increments {};
    bool simpleWraps = true;

    for (size_t b = 0; b < 4; ++b)
    {
        increments[b] = bands[b].rate / sampleRate;
        simpleWraps = simpleWraps && increments[b] >= 0.0 && increments[b] < 1.0;
    }

    const auto incrementLow = _mm_loadu_pd (increments.data());
    const auto incrementHigh = _mm_loadu_pd (increments.data() + 2);
    const ShapeLanes shapes ({ bands[0].shape, bands[1].shape, bands[2].shape, bands[3].shape });
    const auto depth = _mm_setr_ps (bands[0].depth, bands[1].depth, bands[2].depth, bands[3].depth);
    const auto pan = _mm_setr_ps (bands[0].pan, bands[1].pan, bands[2].pan, bands[3].pan);

    // The mono lock makes band 1 mono (width 0) and centred (position 0), whatever its LFO.
    const auto width = _mm_setr_ps (block.lowMono ? 0.0f : bands[0].width, bands[1].width, bands[2].width, bands[3].width);
    const auto keepPosition = laneMask (! block.lowMono, true, true, true);
    const auto active = laneMask (bands[0].active, bands[1].active, bands[2].active, bands[3].active);

    auto energy01 = _mm_setzero_pd();
    auto energy23 = _mm_setzero_pd();
    auto position = _mm_setzero_ps();

    alignas (16) float bandLeft[chunkSize][4];
    alignas (16) float bandRight[chunkSize][4];
    alignas (16) float lfoValues[chunkSize][4];
    float wet[chunkSize][2];
    auto& filters = splitter.filters;

    // The work is done a chunk at a time in short passes: each pass has short dependency chains
    // per sample, so the processor overlaps many samples instead of waiting on one long chain.
    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += chunkSize)
    {
        const auto chunk = std::min (chunkSize, numSamples - chunkStart);
        auto* chunkLeft = left + chunkStart;
        auto* chunkRight = right + chunkStart;

        // 1: the split. Both channels share each crossover's coefficient, so they run side by
        // side in lanes 0 (left) and 1 (right).
        {
            Float4 stages[3][4];

            for (size_t k = 0; k < 3; ++k)
                for (size_t s = 0; s < 4; ++s)
                    stages[k][s] = _mm_setr_ps (filters[0][k].stages[s], filters[1][k].stages[s], 0.0f, 0.0f);

            for (int i = 0; i < chunk; ++i)
            {
                const auto& g = splitter.nextGains();
                auto rest = _mm_setr_ps (chunkLeft[i], chunkRight[i], 0.0f, 0.0f);
                Float4 split[4];

                for (size_t k = 0; k < 3; ++k)
                {
                    const auto gain = _mm_set1_ps (g[k]);
                    auto y = rest;

                    for (auto& s : stages[k])
                    {
                        y = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (y, s), gain), s);
                        s = y;
                    }

                    split[k] = y;
                    rest = _mm_sub_ps (rest, y);
                }

                split[3] = rest;

                // A NaN or infinite input poisons the filter states; clear them at once, so the
                // output is normal again from the next finite sample.
                const auto restDifference = _mm_sub_ps (rest, rest);

                if (_mm_movemask_ps (_mm_cmpunord_ps (restDifference, restDifference)) != 0)
                {
                    for (size_t k = 0; k < 3; ++k)
                    {
                        for (size_t s = 0; s < 4; ++s)
                        {
                            const auto bad = _mm_cmpunord_ps (_mm_sub_ps (stages[k][s], stages[k][s]), _mm_setzero_ps());

                            // Clear the channel (lane) of crossover k whose stages went non-finite.
                            if (_mm_movemask_ps (bad) != 0)
                                for (auto& stage : stages[k])
                                    stage = _mm_andnot_ps (bad, stage);
                        }
                    }
                }

                // Lanes (L, R) per band -> one vector of the four bands per channel.
                const auto low = _mm_unpacklo_ps (split[0], split[1]); // L1 L2 R1 R2
                const auto high = _mm_unpacklo_ps (split[2], split[3]); // L3 L4 R3 R4
                _mm_store_ps (bandLeft[i], _mm_movelh_ps (low, high));
                _mm_store_ps (bandRight[i], _mm_movehl_ps (high, low));
            }

            for (size_t k = 0; k < 3; ++k)
            {
                for (size_t s = 0; s < 4; ++s)
                {
                    alignas (16) float lanes[4];
                    _mm_store_ps (lanes, stages[k][s]);
                    filters[0][k].stages[s] = lanes[0];
                    filters[1][k].stages[s] = lanes[1];
                }
            }
        }

        // 2: the LFO values; the four bands are the four lanes. Phases are doubles, two registers
        // of two; with increments below a cycle per sample and offsets of at most a cycle, every
        // wrap is a comparison.
        {
            auto phaseLow = _mm_loadu_pd (lfo.phases.data());
            auto phaseHigh = _mm_loadu_pd (lfo.phases.data() + 2);
            const auto one = _mm_set1_pd (1.0);
            auto wrap = [one] (__m128d p)
            { return _mm_sub_pd (p, _mm_and_pd (_mm_cmpge_pd (p, one), one)); };

            for (int i = 0; i < chunk; ++i)
            {
                for (size_t b = 0; b < 4; ++b)
                    offsetInTurns (b, bands[b].phaseOffset->load (std::memory_order_relaxed));

                if (simpleWraps)
                {
                    const auto pLow = wrap (_mm_add_pd (phaseLow, _mm_loadu_pd (offsetTurns.data())));
                    const auto pHigh = wrap (_mm_add_pd (phaseHigh, _mm_loadu_pd (offsetTurns.data() + 2)));
                    _mm_store_ps (lfoValues[i], shapes.values (pLow, pHigh));
                    phaseLow = wrap (_mm_add_pd (phaseLow, incrementLow));
                    phaseHigh = wrap (_mm_add_pd (phaseHigh, incrementHigh));
                }
                else
                {
                    _mm_storeu_pd (lfo.phases.data(), phaseLow);
                    _mm_storeu_pd (lfo.phases.data() + 2, phaseHigh);

                    for (size_t b = 0; b < 4; ++b)
                    {
                        lfoValues[i][b] = MotionLfo::shapeValue (bands[b].shape, MotionLfo::wrap (lfo.phases[b] + offsetTurns[b]));
                        lfo.advance (b, increments[b]);
                    }

                    phaseLow = _mm_loadu_pd (lfo.phases.data());
                    phaseHigh = _mm_loadu_pd (lfo.phases.data() + 2);
                }
            }

            _mm_storeu_pd (lfo.phases.data(), phaseLow);
            _mm_storeu_pd (lfo.phases.data() + 2, phaseHigh);
        }

        // 3: positions, width and balance, the wet sums and the band energy.
        for (int i = 0; i < chunk; ++i)
        {
            auto pos = _mm_add_ps (_mm_mul_ps (_mm_load_ps (lfoValues[i]), depth), pan);
            pos = _mm_min_ps (_mm_max_ps (pos, splat (-1.0f)), splat (1.0f));
            pos = _mm_and_ps (pos, keepPosition);
            position = pos;

            // sqrt2 cos ((pos + 1) pi/4) = cos u - sin u and sqrt2 sin ((pos + 1) pi/4) = cos u + sin u,
            // with u = pos pi/4 in [-pi/4, pi/4].
            Float4 s, c;
            sinCosQuarter (_mm_mul_ps (pos, splat (0.7853982f)), s, c);

            const auto l = _mm_load_ps (bandLeft[i]);
            const auto r = _mm_load_ps (bandRight[i]);
            const auto mid = _mm_mul_ps (_mm_add_ps (r, l), splat (0.5f));
            const auto side = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (l, r), splat (0.5f)), width);
            const auto outLeft = _mm_mul_ps (_mm_sub_ps (c, s), _mm_add_ps (side, mid));
            const auto outRight = _mm_mul_ps (_mm_add_ps (c, s), _mm_sub_ps (mid, side));

            wet[i][0] = horizontalSum (_mm_and_ps (outLeft, active));
            wet[i][1] = horizontalSum (_mm_and_ps (outRight, active));

            // Band energy in double precision: (l^2 + r^2) / 2.
            const auto l01 = _mm_cvtps_pd (outLeft), l23 = _mm_cvtps_pd (_mm_movehl_ps (outLeft, outLeft));
            const auto r01 = _mm_cvtps_pd (outRight), r23 = _mm_cvtps_pd (_mm_movehl_ps (outRight, outRight));
            const auto half = _mm_set1_pd (0.5);
            energy01 = _mm_add_pd (energy01, _mm_mul_pd (_mm_add_pd (_mm_mul_pd (l01, l01), _mm_mul_pd (r01, r01)), half));
            energy23 = _mm_add_pd (energy23, _mm_mul_pd (_mm_add_pd (_mm_mul_pd (l23, l23), _mm_mul_pd (r23, r23)), half));
        }

        // 4: mix with the dry input and apply the output gain.
        for (int i = 0; i < chunk; ++i)
        {
            const auto mix = mixSmoother.getNextValue();
            const auto gain = outputGainSmoother.getNextValue();
            const auto dryLeft = chunkLeft[i], dryRight = chunkRight[i];
            chunkLeft[i] = ((wet[i][0] - dryLeft) * mix + dryLeft) * gain;
            chunkRight[i] = ((wet[i][1] - dryRight) * mix + dryRight) * gain;
        }
    }

    std::array<double, 4> energy;
    _mm_storeu_pd (energy.data(), energy01);
    _mm_storeu_pd (energy.data() + 2, energy23);
    std::array<float, 4> positions;
    _mm_storeu_ps (positions.data(), position);

    feed.pushFrames (left, right, numSamples);
    feed.publishLevels (energy, numSamples);

    if (numSamples > 0)
        feed.publishPositions (positions);
}

#else

void MotionEngine::process (float* left, float* right, int numSamples, const Block& block, LiveFeed& feed) noexcept
{
    std::array<double, 4> energy {};
    std::array<float, 4> positions {};
    std::array<double, 4> increments {};
    std::array<float, 4> widths {};

    for (size_t b = 0; b < 4; ++b)
    {
        increments[b] = block.bands[b].rate / sampleRate;
        widths[b] = block.bands[b].width;
    }

    if (block.lowMono)
        widths[0] = 0.0f;

    BandSplitter::Bands bands;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto dryLeft = left[i];
        const auto dryRight = right[i];
        splitter.process (dryLeft, dryRight, bands);

        auto wetLeft = 0.0f;
        auto wetRight = 0.0f;

        for (size_t b = 0; b < 4; ++b)
        {
            const auto& band = block.bands[b];
            const auto p = MotionLfo::wrap (lfo.phases[b] + offsetInTurns (b, band.phaseOffset->load (std::memory_order_relaxed)));
            const auto v = MotionLfo::shapeValue (band.shape, p);
            const auto pos = (b == 0 && block.lowMono) ? 0.0f : BandPanStage::position (v, band.depth, band.pan);
            const auto pair = BandPanStage::process (bands.left[b], bands.right[b], pos, widths[b]);
            positions[b] = pos;

            if (band.active)
            {
                wetLeft += pair.left;
                wetRight += pair.right;
            }

            const auto l = (double) pair.left;
            const auto r = (double) pair.right;
            energy[b] += (l * l + r * r) * 0.5;

            lfo.advance (b, increments[b]);
        }

        const auto mix = mixSmoother.getNextValue();
        const auto gain = outputGainSmoother.getNextValue();
        left[i] = ((wetLeft - dryLeft) * mix + dryLeft) * gain;
        right[i] = ((wetRight - dryRight) * mix + dryRight) * gain;
    }

    feed.pushFrames (left, right, numSamples);
    feed.publishLevels (energy, numSamples);

    if (numSamples > 0)
        feed.publishPositions (positions);
}

#endif
} // namespace ostra
