/*
 * Computes the processor's audio path one sample at a time so its output can be compared with the
 * processor's. Each channel is split into four bands by three chains of one-pole low-passes, each
 * band is panned by its own oscillator, the active bands are summed as the wet signal, and mix and
 * output gain blend it with the dry input. Values binds the parameter atomics once at
 * construction. prepare must run before process, because it sets the sample rate, clears the
 * filter stages and snaps the smoothers to the current values. process leaves per-band energy and
 * the last pan positions in public fields for the caller to inspect.
 */
#pragma once

#include "params/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace ostra::test
{
/** The audio path written out literally, formula by formula, with no caching, no shortcuts and
    the C library's expf, sinf and cosf: the reference the optimised path is measured against.
    It reads the same parameter tree, at the same moments, as the processor does. */
class ReferencePath
{
public:
    explicit ReferencePath (juce::AudioProcessorValueTreeState& parameters)
        : values (parameters) {}

    /** The parameters' atomics, each looked up by its literal ID (not through the table). */
    struct Values
    {
        explicit Values (juce::AudioProcessorValueTreeState& state)
        {
            auto find = [&state] (const juce::String& id)
            {
                auto* value = state.getRawParameterValue (id);
                jassert (value != nullptr);
                return value;
            };

            crossovers = { find ("xover1"), find ("xover2"), find ("xover3") };
            mix = find ("mix");
            output = find ("output");
            sync = find ("sync");
            lowMono = find ("lowMono");

            for (int b = 0; b < 4; ++b)
            {
                const auto prefix = "b" + juce::String (b + 1);
                // Aggregate initialisation fills Band by position, so the IDs here must follow the
                // order of Band's members: pan, depth, rate, phase, width, shape, division,
                // bypass, solo, for b1 to b4.
                bands[(size_t) b] = { find (prefix + "Pan"), find (prefix + "Depth"), find (prefix + "Rate"), find (prefix + "Phase"), find (prefix + "Width"), find (prefix + "Shape"), find (prefix + "Division"), find (prefix + "Bypass"), find (prefix + "Solo") };
            }
        }

        struct Band
        {
            const std::atomic<float>*pan, *depth, *rate, *phase, *width, *shape, *division, *bypass, *solo;
        };

        std::array<const std::atomic<float>*, 3> crossovers {};
        const std::atomic<float>*mix = nullptr, *output = nullptr, *sync = nullptr, *lowMono = nullptr;
        std::array<Band, 4> bands {};
    };

    // Only the value itself is needed, with no ordering against other memory, so a relaxed load is
    // enough.
    static float load (const std::atomic<float>* value) { return value->load (std::memory_order_relaxed); }

    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        // Zeroes every filter stage of both channels so a new sample rate starts from silence; the
        // oscillator phases are not reset here.
        stages = {};

        for (int k = 0; k < 3; ++k)
        {
            // The ramp length is given in seconds: 0.035 s at 48 kHz is 1680 samples of glide for
            // a crossover change, and the 0.02 s for mix and gain is 960 samples.
            crossovers[(size_t) k].reset (sampleRate, 0.035);
            crossovers[(size_t) k].setCurrentAndTargetValue (load (values.crossovers[(size_t) k]));
        }

        mix.reset (sampleRate, 0.02);
        gain.reset (sampleRate, 0.02);
        mix.setCurrentAndTargetValue (load (values.mix) * 0.01f);
        // Output is stored in dB, so -6 gives a linear gain of about 0.501; mix is stored in
        // percent and is scaled to 0..1.
        gain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (load (values.output)));
    }

    void process (float* left, float* right, int numSamples, double tempo)
    {
        // Switch parameters are stored as floats, and 0.5 or above counts as on.
        const auto sync = load (values.sync) >= 0.5f;
        const auto monoLock = load (values.lowMono) >= 0.5f;
        bool anySolo = false;

        for (const auto& band : values.bands)
            anySolo = anySolo || load (band.solo) >= 0.5f;

        double rate[4];
        float pan[4], depth[4], width[4];
        int shape[4];
        bool active[4];

        for (int b = 0; b < 4; ++b)
        {
            const auto& band = values.bands[(size_t) b];
            // Beats per second divided by the division's length in beats gives cycles per second.
            // For example, 120 BPM over a one-beat division gives 2 Hz. The division index is
            // rounded and clamped to 0..11 before it indexes the table.
            rate[b] = sync ? tempo / 60.0 / params::divisionBeats[(size_t) std::clamp (std::lround (load (band.division)), 0L, 11L)]
                           : (double) load (band.rate);
            pan[b] = load (band.pan) * 0.01f;
            depth[b] = load (band.depth) * 0.01f;
            width[b] = load (band.width) * 0.01f;
            shape[b] = (int) std::lround (load (band.shape));
            const auto bypassed = load (band.bypass) >= 0.5f;
            // A bypassed band stays silent even when it is soloed. Otherwise a band is heard when
            // no band is soloed or when it is soloed itself, so b2 solo with b3 both bypassed and
            // soloed leaves only b2.
            active[b] = ! bypassed && (! anySolo || load (band.solo) >= 0.5f);
        }

        // Targets are set once per call, and the smoothers then step towards them sample by sample
        // inside the loop.
        for (int k = 0; k < 3; ++k)
            crossovers[(size_t) k].setTargetValue (load (values.crossovers[(size_t) k]));

        mix.setTargetValue (load (values.mix) * 0.01f);
        gain.setTargetValue (juce::Decibels::decibelsToGain (load (values.output)));

        // Energy covers this call's samples only, because it is cleared at the start of each call.
        energy = {};

        for (int i = 0; i < numSamples; ++i)
        {
            const auto dryLeft = left[i], dryRight = right[i];
            const auto s1 = crossovers[0].getNextValue();
            const auto s2 = crossovers[1].getNextValue();
            const auto s3 = crossovers[2].getNextValue();
            // The cutoffs are forced upwards so each is at least 1.35 times the one below. With s1
            // = 1000, s2 = 400 and s3 = 1500, e becomes 1000, 1350 and 1822.5.
            const float e[3] = { s1, std::max (s1 * 1.35f, s2), std::max (std::max (s1 * 1.35f, s2) * 1.35f, s3) };

            float bandLeft[4], bandRight[4];
            // The channel index picks that channel's own filter memory, 0 for left and 1 for
            // right.
            split (dryLeft, 0, e, bandLeft);
            split (dryRight, 1, e, bandRight);

            float wetLeft = 0.0f, wetRight = 0.0f;

            for (int b = 0; b < 4; ++b)
            {
                // The phase offset in degrees is added to the running phase and the sum is wrapped
                // into [0, 1). For example, 0.9 plus 190/360 gives about 1.428, which wraps to
                // 0.428.
                auto p = phases[(size_t) b] + (double) load (values.bands[(size_t) b].phase) / 360.0;
                p = p - std::floor (p);
                const auto v = shapeValue (shape[b], p);

                auto pos = v * depth[b] + pan[b];
                pos = pos < -1.0f ? -1.0f : std::min (1.0f, pos);
                auto w = width[b];

                // With low mono on, band 1 is centred and loses its side signal.
                if (b == 0 && monoLock)
                {
                    pos = 0.0f;
                    w = 0.0f;
                }

                const auto mid = (bandRight[b] + bandLeft[b]) * 0.5f;
                // Width scales only the side signal: 0 % gives mono and 200 % doubles the side.
                const auto side = (bandLeft[b] - bandRight[b]) * 0.5f * w;
                // pos -1 gives theta 0, so cos is 1 and sin is 0 and everything goes left. At pos
                // 0 cos and sin are equal, and the 1.4142135 factor makes each of them 1, so a
                // centred band passes at unity.
                const auto theta = (pos + 1.0f) * 0.7853982f;
                const auto outLeft = cosf (theta) * 1.4142135f * (side + mid);
                const auto outRight = sinf (theta) * 1.4142135f * (mid - side);
                // Positions record the band's position at the last sample, whether or not the band
                // is active.
                positions[(size_t) b] = pos;

                if (active[b])
                {
                    wetLeft += outLeft;
                    wetRight += outRight;
                }

                // Energy is summed for every band, active or not, as the mean of the two channels'
                // squares.
                energy[(size_t) b] += ((double) outLeft * (double) outLeft + (double) outRight * (double) outRight) * 0.5;

                // The running phase advances rate/sampleRate cycles per sample in double precision
                // and is wrapped. It is kept apart from the offset phase used above.
                const auto q = phases[(size_t) b] + rate[b] / sampleRate;
                phases[(size_t) b] = q - std::floor (q);
            }

            const auto m = mix.getNextValue();
            const auto g = gain.getNextValue();
            // Crossfades linearly from dry (m = 0) to wet (m = 1), then applies the output gain.
            left[i] = ((wetLeft - dryLeft) * m + dryLeft) * g;
            right[i] = ((wetRight - dryRight) * m + dryRight) * g;
        }
    }

    std::array<double, 4> energy {};
    std::array<float, 4> positions {};

private:
    // Each crossover low-passes what remains through four cascaded one-pole stages and takes that
    // as its band, then subtracts it from the remainder. The top band receives what is left, so
    // the four bands add back to x up to float rounding.
    void split (float x, int channel, const float (&cutoffs)[3], float (&bands)[4])
    {
        auto r = x;

        for (int k = 0; k < 3; ++k)
        {
            auto fc = cutoffs[k];
            // The cutoff is clamped to 20 Hz at the bottom and 0.45 times the sample rate at the
            // top.
            const auto f = fc < 20.0f ? 20.0f : std::min (fc, (float) (sampleRate * 0.45));
            const auto a = expf (f * -6.2831855f / (float) sampleRate);
            const auto g = 1.0f - a;
            auto y = r;

            for (auto& s : stages[(size_t) channel][(size_t) k])
            {
                // One-pole step y = s + g(y - s), with g = 1 - exp(-2πf/rate); each stage keeps
                // its output as its state for the next sample.
                y = (y - s) * g + s;
                s = y;
            }

            bands[k] = y;
            r = r - bands[k];
        }

        bands[3] = r;
    }

    // p lies in [0, 1) and the result lies in [-1, 1]. Shape 1 is a triangle that is -1 at p = 0
    // and 1 at p = 0.5, 2 is a square, 3 rises, 4 falls, 5 holds 16 steps per cycle, and shape 0
    // or any other value gives a sine.
    static float shapeValue (int shape, double p)
    {
        switch (shape)
        {
            case 1:
                return 1.0f - 4.0f * std::abs ((float) p - 0.5f);
            case 2:
                return p < 0.5 ? 1.0f : -1.0f;
            case 3:
                return (float) (2.0 * p - 1.0);
            case 4:
                return (float) (1.0 - 2.0 * p);
            case 5:
            {
                const auto k = (int) std::floor (16.0 * p);
                // Each of the 16 step indices maps to a fixed value, and k is at most 15 so the
                // product fits in an int. For example, k = 0 gives h = 12345, which maps to about
                // -0.623, and h = 65535 would map to 1.0.
                const auto h = (20077 * k + 12345) % 65536;
                return (float) h / 32767.5f - 1.0f;
            }
            default:
                return sinf ((float) (p * 6.283185307179586));
        }
    }

    const Values values;
    double sampleRate = 48000.0;
    // Indexed as [channel][crossover][stage]: four one-pole states for each of the three
    // crossovers, for each of the two channels.
    std::array<std::array<std::array<float, 4>, 3>, 2> stages {};
    std::array<double, 4> phases {};
    std::array<juce::SmoothedValue<float>, 3> crossovers;
    juce::SmoothedValue<float> mix, gain;
};
} // namespace ostra::test
