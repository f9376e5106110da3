/*
 * Generates each band's LFO value at every sample. Phases are held as two double-precision pairs
 * (bands 1-2 and 3-4), and the four outputs are one float vector. process adds rate / sampleRate
 * to the stored phases at each sample and adds each band's phase offset. The offsets are read from
 * atomics at every sample but turned into cycles only when they change. The sum is wrapped into
 * [0, 1) and handed to ShapeLanes, which evaluates each shape any band uses and keeps each lane's
 * own. Phases and the offset cache persist between calls, and process divides by the sample rate
 * that prepare stores.
 */
#include "MotionLfo.h"

#include <algorithm>

namespace ostra
{
static_assert (numBands == 4, "the four bands are the four lanes of one value");
static_assert (std::size (params::shapeItems) == MotionLfo::randomHold + 1, "a shape for each item of the list");

namespace
{
    /** The four bands' shapes, each lane with its own, evaluated at phases p in [0, 1) (bands 1-2
        in low, 3-4 in high). Which lanes take which shape is worked out once, not per sample. */
    template <typename Lanes>
    class ShapeLanes
    {
    public:
        using Float4 = typename Lanes::Float4;
        using Double2 = typename Lanes::Double2;

        // For each shape index, builds one mask of the lanes that use it. Every shape value falls
        // in exactly one mask, because an out-of-range value counts as Sine, so the selects in
        // values never compete for a lane.
        explicit ShapeLanes (const std::array<int, numBands>& shapes) noexcept
        {
            for (int shape = MotionLfo::sine; shape <= MotionLfo::randomHold; ++shape)
            {
                // Any index outside the list behaves as Sine.
                auto is = [&] (size_t b)
                { return shapes[b] == shape || (shape == MotionLfo::sine && (shapes[b] < MotionLfo::sine || shapes[b] > MotionLfo::randomHold)); };
                masks[(size_t) shape] = Lanes::mask (is (0), is (1), is (2), is (3));
                used[(size_t) shape] = is (0) || is (1) || is (2) || is (3);
            }
        }

        // Expects phases already wrapped into [0, 1), which keeps the sine argument in sinTurn's
        // 0..2 pi range. Shapes that no band uses are skipped entirely, and v starts at 0 for
        // lanes that no select touches.
        forcedinline Float4 values (Double2 low, Double2 high) const noexcept
        {
            auto v = Lanes::splat (0.0f);
            const auto one = Lanes::splat (1.0), two = Lanes::splat (2.0);

            if (used[MotionLfo::sine])
            {
                const auto twoPi = Lanes::splat (6.283185307179586);
                v = Lanes::select (masks[MotionLfo::sine], Lanes::sinTurn (Lanes::toFloat4 (low * twoPi, high * twoPi)), v);
            }

            if (used[MotionLfo::triangle])
            {
                // Triangle is 1 - 4 |p - 0.5|: p = 0 gives -1, p = 0.25 gives 0, and p = 0.5 gives
                // 1.
                const auto magnitude = Lanes::abs (Lanes::toFloat4 (low, high) - Lanes::splat (0.5f));
                v = Lanes::select (masks[MotionLfo::triangle], Lanes::splat (1.0f) - Lanes::splat (4.0f) * magnitude, v);
            }

            // p < 0.5 is decided in double precision.
            if (used[MotionLfo::square])
                v = Lanes::select (masks[MotionLfo::square], Lanes::select (Lanes::lessThan (low, high, 0.5), Lanes::splat (1.0f), Lanes::splat (-1.0f)), v);

            // Saw up is 2p - 1, rising from -1 at p = 0 towards 1; saw down mirrors it as 1 - 2p.
            if (used[MotionLfo::sawUp])
                v = Lanes::select (masks[MotionLfo::sawUp], Lanes::toFloat4 (two * low - one, two * high - one), v);

            if (used[MotionLfo::sawDown])
                v = Lanes::select (masks[MotionLfo::sawDown], Lanes::toFloat4 (one - two * low, one - two * high), v);

            if (used[MotionLfo::randomHold])
            {
                // k = floor (16 p); h = (20077 k + 12345) mod 65536, exact in single precision.
                const auto sixteen = Lanes::splat (16.0);
                const auto k = Lanes::truncateToFloat4 (low * sixteen, high * sixteen);
                const auto x = k * Lanes::splat (20077.0f) + Lanes::splat (12345.0f);
                const auto wraps = Lanes::truncate (x * Lanes::splat (1.0f / 65536.0f));
                const auto h = x - wraps * Lanes::splat (65536.0f);
                // h lies in 0..65535, so the value spans -1..1. For example, k = 1 gives h = 32422
                // and a value of about -0.0105, held for a sixteenth of a cycle.
                v = Lanes::select (masks[MotionLfo::randomHold], h / Lanes::splat (32767.5f) - Lanes::splat (1.0f), v);
            }

            return v;
        }

    private:
        // Indexed by shape number; used lets values skip the arithmetic of shapes that no band
        // has.
        std::array<typename Lanes::Mask4, 6> masks;
        std::array<bool, 6> used;
    };

    // The general wrap keeps the fractional part of each lane through memory: 2.3 becomes 0.3 and
    // -0.25 becomes 0.75. It handles negative phases and steps of a cycle or more.
    template <typename Lanes>
    typename Lanes::Double2 wrapAnywhere (typename Lanes::Double2 p) noexcept
    {
        double values[2];
        Lanes::store (values, p);

        for (auto& value : values)
            value = value - std::floor (value);

        return Lanes::load (values);
    }
} // namespace

// Returns cycles per second. When synced, division is rounded and clamped to the table, so
// out-of-range values take the first or last entry. Example: 120 bpm with 1 beat per cycle gives
// 120 / 60 / 1 = 2 Hz.
double MotionLfo::rate (bool synced, float division, float freeRateHz, double tempoBpm) noexcept
{
    if (! synced)
        return (double) freeRateHz;

    const auto& beats = params::divisionBeats;
    const auto index = std::clamp (std::lround (division), 0L, (long) beats.size() - 1);
    return tempoBpm / 60.0 / beats[(size_t) index];
}

void MotionLfo::prepare (const juce::dsp::ProcessSpec& setup) noexcept
{
    sampleRate = setup.sampleRate;
    // Phases are not touched here, so they carry on across a prepare.
    reset();
}

void MotionLfo::reset() noexcept
{
    // These cached offsets are compared with each sample's offsets in process, and any difference
    // recomputes offsetTurns.
    lastOffsets.fill (-1.0f);
}

template <typename Lanes>
void MotionLfo::process (const Settings& settings, int n, BandSamples* values) noexcept
{
    std::array<double, numBands> increments {};
    bool simpleWraps = true;

    for (size_t b = 0; b < increments.size(); ++b)
    {
        // Example: 2 Hz at 48000 Hz advances the phase by about 4.17e-5 per sample. A negative
        // rate, or one at or above the sample rate, sends the whole block through wrapAnywhere.
        increments[b] = settings.rates[b] / sampleRate;
        simpleWraps = simpleWraps && increments[b] >= 0.0 && increments[b] < 1.0;
    }

    const auto incrementLow = Lanes::load (increments.data());
    const auto incrementHigh = Lanes::load (increments.data() + 2);
    const ShapeLanes<Lanes> shapes (settings.shapes);
    auto phaseLow = Lanes::load (phases.data());
    auto phaseHigh = Lanes::load (phases.data() + 2);

    // Locals, so that the stores of the values cannot be taken to overwrite them.
    auto offsetsSeen = lastOffsets;
    auto turns = offsetTurns;
    const auto offsetSources = settings.phaseOffsets;

    // Each sample adds the offset to the current phase for the output, then advances the stored
    // phase by its increment, wrapped separately from the offset.
    for (int i = 0; i < n; ++i)
    {
        // offset / 360 in double, divided again only when an offset moved: the same value, cheaper.
        const std::array<float, numBands> degrees { offsetSources[0]->load (std::memory_order_relaxed),
                                                    offsetSources[1]->load (std::memory_order_relaxed),
                                                    offsetSources[2]->load (std::memory_order_relaxed),
                                                    offsetSources[3]->load (std::memory_order_relaxed) };

        if (degrees != offsetsSeen) [[unlikely]]
        {
            for (size_t b = 0; b < numBands; ++b)
                if (degrees[b] != offsetsSeen[b])
                    turns[b] = (double) degrees[b] / 360.0;

            offsetsSeen = degrees;
        }

        const auto offsetLow = Lanes::load (turns.data());
        const auto offsetHigh = Lanes::load (turns.data() + 2);

        // With increments below a cycle per sample and offsets of at most a cycle, every wrap is
        // a comparison; a host tempo far outside any musical range takes the general wrap.
        if (simpleWraps)
        {
            Lanes::store (values[i].data(), shapes.values (Lanes::wrapOnce (phaseLow + offsetLow), Lanes::wrapOnce (phaseHigh + offsetHigh)));
            phaseLow = Lanes::wrapOnce (phaseLow + incrementLow);
            phaseHigh = Lanes::wrapOnce (phaseHigh + incrementHigh);
        }
        else
        {
            Lanes::store (values[i].data(), shapes.values (wrapAnywhere<Lanes> (phaseLow + offsetLow), wrapAnywhere<Lanes> (phaseHigh + offsetHigh)));
            phaseLow = wrapAnywhere<Lanes> (phaseLow + incrementLow);
            phaseHigh = wrapAnywhere<Lanes> (phaseHigh + incrementHigh);
        }
    }

    // Writing the phases and offset cache back to the members lets the next block continue without
    // a jump.
    Lanes::store (phases.data(), phaseLow);
    Lanes::store (phases.data() + 2, phaseHigh);
    lastOffsets = offsetsSeen;
    offsetTurns = turns;
}

// process exists only for these lane types; any other instantiation fails to link.
template void MotionLfo::process<lanes::Portable> (const Settings&, int, BandSamples*) noexcept;
#if OSTRA_LANES_SSE2
template void MotionLfo::process<lanes::Sse2> (const Settings&, int, BandSamples*) noexcept;
#endif

float MotionLfo::shapeValue (int shape, double p) noexcept
{
    using Lanes = lanes::Portable;
    const auto phase = Lanes::splat (p);
    // Builds the masks on every call, with all four lanes set to the one shape, and returns lane
    // 0.
    return Lanes::lane (ShapeLanes<Lanes> ({ shape, shape, shape, shape }).values (phase, phase), 0);
}
} // namespace ostra
