/*
 * Computes the data behind the plots by running the plugin's own DSP offline. An impulse through a
 * BandSplitter, followed by an FFT, gives the band responses, and an LfoBank run gives one cycle
 * of each shape. For motion and balance, whole PluginProcessor runs through OfflineRun. Each plot
 * function that reads settings builds its own processor, and balance builds a fresh one for each
 * tone, so results do not depend on call order. Motion samples each band's pan position after
 * every block. Balance feeds a sine to both channels and compares windowed left and right energy.
 */
#include "PlotData.h"

#include "Cli.h"
#include "PluginProcessor.h"
#include "dsp/BandSplitter.h"
#include "dsp/LfoBank.h"

namespace ostra::cli::plot
{
BandResponses bandResponses (const ProcessorSettings& settings, double sampleRate)
{
    BandResponses result;
    result.sampleRate = sampleRate;
    // The processor is built only so the crossover values can be read after the settings have been
    // applied.
    const auto processor = settings.makeProcessor();

    for (size_t k = 0; k < numCrossovers; ++k)
        result.crossovers[k] = processor->apvts.getRawParameterValue ("xover" + juce::String (k + 1))->load();

    result.effective = BandSplitter::effectiveCutoffs (result.crossovers[0], result.crossovers[1], result.crossovers[2]);

    // The lowest crossover's four poles have died away to far below float resolution by then.
    constexpr int order = 16, size = 1 << order;
    // With 65536 samples at 48 kHz the impulse response lasts about 1.37 s, and the bins are about
    // 0.73 Hz apart.
    BandSplitter splitter;
    splitter.prepare ({ sampleRate, (juce::uint32) size, 2 }, result.crossovers);

    std::vector<float> input ((size_t) size, 0.0f);
    // A unit impulse, fed to both channels, makes each band's output its impulse response; the FFT
    // of that is the band's frequency response.
    input[0] = 1.0f;
    std::vector<BandSplitter::BandSamples> left ((size_t) size), right ((size_t) size);
    splitter.process (input.data(), input.data(), size, left.data(), right.data());

    juce::dsp::FFT fft (order);
    // performRealOnlyForwardTransform needs a buffer twice the FFT size, and its output is
    // interleaved real and imaginary pairs.
    std::vector<float> transform ((size_t) size * 2);

    // Runs from bin 1 to size/2 - 1, which leaves out DC (a log axis cannot place 0 Hz) and
    // Nyquist.
    for (size_t k = 1; k < (size_t) size / 2; ++k)
        result.frequencies.push_back ((double) k * sampleRate / size);

    for (size_t b = 0; b < numBands; ++b)
    {
        // The buffer is cleared each pass because the previous band's transform fills its upper
        // half.
        std::fill (transform.begin(), transform.end(), 0.0f);

        for (size_t i = 0; i < (size_t) size; ++i)
            transform[i] = left[i][b];

        fft.performRealOnlyForwardTransform (transform.data(), true);

        for (size_t k = 1; k < (size_t) size / 2; ++k)
            result.bands[b].emplace_back (transform[2 * k], transform[2 * k + 1]);
    }

    return result;
}

ShapeCurves shapeCurves (int points)
{
    ShapeCurves result;
    result.points = points;

    // Each shape on its own band, all four bands at one cycle per points samples: the first cycle.
    for (int first = 0; first < 6; first += numBands)
    {
        LfoBank bank;
        // The sample rate is set to points with a rate of 1.0, which runs one cycle per points
        // samples.
        bank.prepare ({ (double) points, 512, 2 });
        LfoBank::Settings lfo;
        // Zero offsets start every shape at phase 0. The settings point into this array, so it
        // must outlive the process call.
        std::array<std::atomic<float>, numBands> offsets {};

        for (size_t b = 0; b < numBands; ++b)
        {
            lfo.rates[b] = 1.0;
            // The first pass runs shapes 0..3. The second runs 4, 5, 5, 5, capped at 5, and keeps
            // only the first two bands.
            lfo.shapes[b] = std::min (first + (int) b, 5);
            lfo.phaseOffsets[b] = &offsets[b];
        }

        std::vector<LfoBank::BandSamples> values ((size_t) points);
        bank.process (lfo, points, values.data());

        for (size_t b = 0; b < numBands && first + (int) b < 6; ++b)
            for (const auto& v : values)
                result.shapes[(size_t) first + b].push_back (v[b]);
    }

    return result;
}

namespace
{
    /** The tempo a plot over bars runs at: --bpm, else the processor's 120 BPM. */
    double tempoOf (const ProcessorSettings& settings, const std::string& plot)
    {
        // Only an explicit tempo at or below 0 is rejected; with no --bpm given, the plot uses
        // 120.
        if (settings.bpm.has_value() && *settings.bpm <= 0.0)
            throw Error ("the " + plot + " plot needs a tempo above 0 BPM", 2);

        return settings.bpm.value_or (120.0);
    }
} // namespace

Motion motion (const ProcessorSettings& settings, int bars, double sampleRate)
{
    Motion result;
    result.sampleRate = sampleRate;
    result.bars = bars;
    result.bpm = tempoOf (settings, "motion");

    const auto processor = settings.makeProcessor();
    OfflineRun run (*processor, sampleRate, settings);
    auto& buffer = run.blockBuffer();
    const auto length = (int64_t) std::llround (bars * samplesPerBar (result.bpm, sampleRate));

    while (run.position() < length)
    {
        // The last block is shortened so the run ends exactly at length.
        const auto n = (int) std::min<int64_t> (run.blockSize(), length - run.position());
        // The input is silent, so the pan motion comes from the LFOs alone.
        buffer.clear();
        run.process (buffer, n);
        processor->liveFeed.discardFrames();
        // There is one point per block; with the block size of 64 set by plotCommand, that is one
        // point every 64 samples.
        result.ends.push_back (run.position());

        for (size_t b = 0; b < numBands; ++b)
            result.positions[b].push_back (processor->liveFeed.bandPosition (b));
    }

    return result;
}
// The largest deviation from 0 dB in either direction. It is 0 when the tone has no windows.
double Balance::swing (size_t t) const
{
    double largest = 0.0;

    for (const auto d : decibels[t])
        largest = std::max (largest, std::abs (d));

    return largest;
}

Balance balance (const ProcessorSettings& settings, const std::vector<double>& tones, int bars, double sampleRate)
{
    Balance result;
    result.sampleRate = sampleRate;
    result.bars = bars;
    result.tones = tones;
    result.bpm = tempoOf (settings, "balance");

    // The splitter settles within a few milliseconds of the tone's start.
    const auto settle = (int64_t) (0.1 * sampleRate);
    const auto length = (int64_t) std::llround (bars * samplesPerBar (result.bpm, sampleRate));
    // -12 dB is a gain of about 0.251.
    const auto amplitude = juce::Decibels::decibelsToGain (-12.0f);

    for (const auto tone : tones)
    {
        // The condition is negated so that a NaN tone also fails the test.
        if (! (tone >= 10.0 && tone < sampleRate * 0.45))
            throw Error ("a tone for the balance plot lies from 10 Hz to 0.45 times the sample rate", 2);

        // The processor starts afresh for each tone, so every tone sees the same motion.
        const auto processor = settings.makeProcessor();
        OfflineRun run (*processor, sampleRate, settings);
        auto& buffer = run.blockBuffer();
        std::vector<float> left, right;
        left.reserve ((size_t) length);
        right.reserve ((size_t) length);

        while (run.position() < length)
        {
            const auto start = run.position();
            const auto n = (int) std::min<int64_t> (run.blockSize(), length - start);

            for (int i = 0; i < n; ++i)
            {
                // The phase is taken from the absolute sample index, so every block continues the
                // same sine across block boundaries.
                const auto phase = std::fmod ((double) (start + i) * tone / sampleRate, 1.0);
                const auto v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * phase);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }

            run.process (buffer, n);
            processor->liveFeed.discardFrames();
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
        }

        const auto cycles = std::ceil (0.05 * tone);
        // The window is a whole number of cycles lasting at least 0.05 s, so the energy does not
        // ripple with the tone's phase. At 48 kHz, 40 Hz gives 2 cycles and 2400 samples, and 82
        // Hz gives 5 cycles, which rounds to 2927 samples.
        const auto window = (int64_t) std::llround (cycles * sampleRate / tone);
        const auto hop = std::max<int64_t> (1, window / 4);
        std::vector<int64_t> ends;
        std::vector<double> decibels;

        // Windows step by a quarter window from the settle point. When length is shorter than
        // settle plus one window, the tone gets no points.
        for (auto end = settle + window; end <= length; end += hop)
        {
            double sumLeft = 0.0, sumRight = 0.0;

            for (auto i = end - window; i < end; ++i)
            {
                sumLeft += (double) left[(size_t) i] * left[(size_t) i];
                sumRight += (double) right[(size_t) i] * right[(size_t) i];
            }

            ends.push_back (end);
            // A side gone silent reads as far as a float can tell.
            decibels.push_back (10.0 * std::log10 (std::max (sumLeft, 1.0e-30) / std::max (sumRight, 1.0e-30)));
        }

        result.ends.push_back (std::move (ends));
        result.decibels.push_back (std::move (decibels));
    }

    return result;
}
} // namespace ostra::cli::plot
