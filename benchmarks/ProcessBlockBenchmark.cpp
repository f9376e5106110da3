#include "support/ProcessorHarness.h"

#include <benchmark/benchmark.h>

namespace
{
using ostra::test::ProcessorHarness;

enum Scenario
{
    defaults,
    allBandsMoving,
    crossoversGliding
};

/** Every band moving with depth, width and its own shape; mono lock off, feed on. */
void setAllBandsMoving (ProcessorHarness& h)
{
    h.set ("lowMono", 0.0f);
    const float widths[] = { 60.0f, 140.0f, 100.0f, 180.0f };

    for (int n = 1; n <= 4; ++n)
    {
        h.set (ostra::bandParameterID (n, "Depth"), 80.0f);
        h.set (ostra::bandParameterID (n, "Width"), widths[n - 1]);
        h.set (ostra::bandParameterID (n, "Shape"), (float) (n - 1));
        h.set (ostra::bandParameterID (n, "Phase"), 30.0f * (float) n);
    }
}

/** Reports ns per stereo sample and how many times faster than real time the path runs. */
void reportPerSample (benchmark::State& state, int samplesPerIteration, double sampleRate)
{
    const auto samples = (double) samplesPerIteration;
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void processBlock (benchmark::State& state)
{
    const auto scenario = (Scenario) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto sampleRate = (double) state.range (2);

    ProcessorHarness h (sampleRate, blockSize);

    if (scenario != defaults)
        setAllBandsMoving (h);

    auto buffer = ostra::test::makeNoise (blockSize);
    const auto input = buffer;
    juce::MidiBuffer midi;
    int block = 0;

    for (auto _ : state)
    {
        if (scenario == crossoversGliding && block++ % 64 == 0)
        {
            // A new target every 64 blocks keeps all three crossovers ramping nearly all the time.
            const auto up = (block / 64) % 2 == 0;
            h.set ("xover1", up ? 400.0f : 120.0f);
            h.set ("xover2", up ? 2500.0f : 700.0f);
            h.set ("xover3", up ? 9000.0f : 3000.0f);
        }

        buffer.makeCopyOf (input, true);
        h.processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        h.processor.liveFeed.analyserFifo.reset(); // the editor would drain it
    }

    reportPerSample (state, blockSize, sampleRate);
}

void scenarios (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "scenario", "block", "rate" });
    b->Args ({ defaults, 512, 48000 });
    b->Args ({ allBandsMoving, 512, 48000 });
    b->Args ({ crossoversGliding, 512, 48000 });
    b->Args ({ allBandsMoving, 32, 48000 });
    b->Args ({ allBandsMoving, 512, 44100 });
    b->Args ({ allBandsMoving, 512, 96000 });
}
} // namespace

BENCHMARK (processBlock)->Apply (scenarios);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
