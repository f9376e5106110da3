#include "PlotData.h"

#include "Cli.h"
#include "PluginProcessor.h"
#include "dsp/BandSplitter.h"
#include "dsp/MotionLfo.h"

namespace ostra::cli::plot
{
BandResponses bandResponses (const ProcessorSettings& settings, double sampleRate)
{
    BandResponses result;
    result.sampleRate = sampleRate;
    const auto processor = settings.makeProcessor();

    for (size_t k = 0; k < numCrossovers; ++k)
        result.crossovers[k] = processor->apvts.getRawParameterValue ("xover" + juce::String (k + 1))->load();

    result.effective = BandSplitter::effectiveCutoffs (result.crossovers[0], result.crossovers[1], result.crossovers[2]);

    // The lowest crossover's four poles have died away to far below float resolution by then.
    constexpr int order = 16, size = 1 << order;
    BandSplitter splitter;
    splitter.prepare ({ sampleRate, (juce::uint32) size, 2 }, result.crossovers);

    std::vector<float> input ((size_t) size, 0.0f);
    input[0] = 1.0f;
    std::vector<BandSplitter::BandSamples> left ((size_t) size), right ((size_t) size);
    splitter.process (input.data(), input.data(), size, left.data(), right.data());

    juce::dsp::FFT fft (order);
    std::vector<float> transform ((size_t) size * 2);

    for (size_t k = 1; k < (size_t) size / 2; ++k)
        result.frequencies.push_back ((double) k * sampleRate / size);

    for (size_t b = 0; b < numBands; ++b)
    {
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
        MotionLfo bank;
        bank.prepare ({ (double) points, 512, 2 });
        MotionLfo::Settings lfo;
        std::array<std::atomic<float>, numBands> offsets {};

        for (size_t b = 0; b < numBands; ++b)
        {
            lfo.rates[b] = 1.0;
            lfo.shapes[b] = std::min (first + (int) b, 5);
            lfo.phaseOffsets[b] = &offsets[b];
        }

        std::vector<MotionLfo::BandSamples> values ((size_t) points);
        bank.process (lfo, points, values.data());

        for (size_t b = 0; b < numBands && first + (int) b < 6; ++b)
            for (const auto& v : values)
                result.shapes[(size_t) first + b].push_back (v[b]);
    }

    return result;
}

Motion motion (const ProcessorSettings& settings, int bars, double sampleRate)
{
    Motion result;
    result.sampleRate = sampleRate;
    result.bars = bars;

    if (settings.bpm.has_value())
    {
        if (*settings.bpm <= 0.0)
            throw Error ("the motion plot needs a tempo above 0 BPM", 2);

        result.bpm = *settings.bpm;
    }

    const auto processor = settings.makeProcessor();
    OfflineRun run (*processor, sampleRate, settings);
    auto& buffer = run.blockBuffer();
    const auto length = (int64_t) std::llround (bars * 4 * 60.0 / result.bpm * sampleRate);

    while (run.position() < length)
    {
        const auto n = (int) std::min<int64_t> (run.blockSize(), length - run.position());
        buffer.clear();
        run.process (buffer, n);
        processor->liveFeed.discardFrames();
        result.ends.push_back (run.position());

        for (size_t b = 0; b < numBands; ++b)
            result.positions[b].push_back (processor->liveFeed.bandPosition (b));
    }

    return result;
}
} // namespace ostra::cli::plot
