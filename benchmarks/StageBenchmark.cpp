/*
 * Pins the band splitter, LFO bank and pan stage each to one vector target and runs it on fixed
 * input at 48 kHz. The names are registered during static initialisation. Each iteration is
 * reported as 512 samples.
 */
#include "dsp/MotionEngine.h"
#include "support/ProcessorHarness.h"

#include <benchmark/benchmark.h>

// Each stage of the audio path alone, as the engine runs it: 512 samples in chunks of 64, with each
// vector target this machine runs (named after the stage: splitter/avx2 and so on).

namespace
{
using namespace ostra;
constexpr int blockSize = 512;
// With 64 this gives 8 calls per iteration; blockSize must stay a multiple of it, or the loops
// would process more than 512 samples.
constexpr int chunk = MotionEngine::chunkSize;
using Bands = std::array<std::array<float, numBands>, chunk>;

void reportPerSample (benchmark::State& state)
{
    state.counters["ns_per_sample"] = benchmark::Counter (blockSize * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void splitter (benchmark::State& state, simd::Target target)
{
    BandSplitter stage;
    stage.prepare (test::setupAt (48000.0), { 170.0f, 900.0f, 5000.0f });
    stage.useTarget (target);
    const auto input = test::makeNoise (blockSize);
    Bands left, right;

    for (auto _ : state)
    {
        // Each call overwrites left and right, so only the last chunk's bands remain.
        for (int start = 0; start < blockSize; start += chunk)
            stage.process (input.getReadPointer (0, start), input.getReadPointer (1, start), chunk, left.data(), right.data());

        benchmark::DoNotOptimize (left.data());
    }

    reportPerSample (state);
}

void lfoBank (benchmark::State& state, simd::Target target)
{
    LfoBank stage;
    stage.prepare (test::setupAt (48000.0));
    stage.useTarget (target);
    // All offsets are zero; settings holds pointers to these atomics.
    std::array<std::atomic<float>, numBands> offsets {};
    LfoBank::Settings settings;

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        // Rates 0.5, 1.5, 2.5 and 3.5.
        settings.rates[b] = 0.5 + (double) b;
        settings.shapes[b] = (int) b; // four different shapes
        settings.phaseOffsets[b] = &offsets[b];
    }

    Bands values;

    for (auto _ : state)
    {
        // start is not passed, so each call just carries the bank on by one chunk.
        for (int start = 0; start < blockSize; start += chunk)
            stage.process (settings, chunk, values.data());

        benchmark::DoNotOptimize (values.data());
    }

    reportPerSample (state);
}

void panStage (benchmark::State& state, simd::Target target)
{
    BandPanStage stage;
    stage.prepare (test::setupAt (48000.0));
    stage.useTarget (target);
    BandPanStage::Settings settings;
    settings.pans = { -0.2f, 0.3f, 0.0f, 0.5f };
    settings.depths = { 0.8f, 0.8f, 0.8f, 0.8f };
    settings.widths = { 0.6f, 1.4f, 1.0f, 1.8f };
    settings.active = { true, true, true, true };
    Bands lfo, left, right;
    // Channel 0 fills lfo and channel 1 fills left, row i band b at index i * 4 + b.
    const auto noise = test::makeNoise (chunk * numBands);

    for (size_t i = 0; i < (size_t) chunk; ++i)
        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            lfo[i][b] = noise.getSample (0, (int) (i * 4 + b));
            left[i][b] = noise.getSample (1, (int) (i * 4 + b));
            // With right the negative of left, mid is zero and every band is pure side.
            right[i][b] = -left[i][b];
        }

    std::array<std::array<float, 2>, chunk> wet;

    for (auto _ : state)
    {
        // Each iteration starts from the same stage state.
        stage.reset();

        for (int start = 0; start < blockSize; start += chunk)
            stage.process (settings, chunk, lfo.data(), left.data(), right.data(), wet.data());

        benchmark::DoNotOptimize (wet.data());
    }

    reportPerSample (state);
}
/** Registers each stage once per target. */
const bool registered = []
{
    // Three names per target, such as splitter/avx2.
    for (const auto target : simd::availableTargets())
    {
        const std::string name = simd::targetName (target);
        benchmark::RegisterBenchmark (("splitter/" + name).c_str(), splitter, target);
        benchmark::RegisterBenchmark (("lfoBank/" + name).c_str(), lfoBank, target);
        benchmark::RegisterBenchmark (("panStage/" + name).c_str(), panStage, target);
    }

    return true;
}();
} // namespace
