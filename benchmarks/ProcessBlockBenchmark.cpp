/*
 * Times the processor's processBlock on stereo noise under three parameter scenarios, several
 * block sizes and sample rates, and once for each vector target this machine runs. It also times
 * the same blocks through a literal reference path beside the optimised one. Every iteration first
 * restores the same noise block, so each block sees identical input; only the gliding scenario
 * changes parameters between blocks. main adds the per-target runs before Google Benchmark reads
 * its arguments.
 */
#include "support/ProcessorHarness.h"
#include "support/ReferencePath.h"

#include <chrono>

#include <benchmark/benchmark.h>

namespace
{
using ostra::test::ProcessorHarness;

// Passed as the first benchmark argument and cast back, so the values stay 0, 1 and 2 in this
// order.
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
        // Bands 1 to 4 get shapes 0 to 3.
        h.set (ostra::bandParameterID (n, "Shape"), (float) (n - 1));
        h.set (ostra::bandParameterID (n, "Phase"), 30.0f * (float) n);
    }
}

/** A new target every 3 blocks (1536 samples, less than the 35 ms ramp) keeps all three gliding. */
void keepCrossoversGliding (ProcessorHarness& h, int block)
{
    // Only blocks 0, 3, 6, … set new targets, and (block / 3) % 2 alternates them. Block 0 goes
    // up, block 3 goes down and block 6 goes up again.
    if (block % 3 != 0)
        return;

    const auto up = (block / 3) % 2 == 0;
    h.set ("xover1", up ? 400.0f : 120.0f);
    h.set ("xover2", up ? 2500.0f : 700.0f);
    h.set ("xover3", up ? 9000.0f : 3000.0f);
}

/** Reports ns per stereo sample and how many times faster than real time the path runs. */
void reportPerSample (benchmark::State& state, int samplesPerIteration, double sampleRate)
{
    const auto samples = (double) samplesPerIteration;
    // The rate is iterations × samples × 1e-9 per second, and kInvert turns it into ns per sample.
    // For example, 512 samples in 5 µs gives 5e-6 / 512e-9 ≈ 9.8 ns.
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Seconds of audio per second of run time. 512 samples at 48 kHz is 10.67 ms of audio, so a
    // block that takes 5 µs gives about 2133.
    state.counters["x_realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

/** processBlock with the best target, or with the one given. */
void processBlockOn (benchmark::State& state, std::optional<ostra::simd::Target> target)
{
    const auto scenario = (Scenario) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto sampleRate = (double) state.range (2);

    // Stays empty without a target. Declared before h, it outlives the harness's processor.
    std::optional<ostra::test::ForcedSimdTarget> forced;

    if (target.has_value())
        forced.emplace (*target);

    ProcessorHarness h (sampleRate, blockSize);

    if (scenario != defaults)
        setAllBandsMoving (h);

    auto buffer = ostra::test::makeNoise (blockSize);
    // An untouched copy, because processBlock overwrites buffer in place.
    const auto input = buffer;
    juce::MidiBuffer midi;
    int block = 0;

    for (auto _ : state)
    {
        if (scenario == crossoversGliding)
            keepCrossoversGliding (h, block++);

        // Without this, each iteration would process the previous iteration's output.
        buffer.makeCopyOf (input, true);
        h.processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        h.processor.liveFeed.discardFrames(); // the editor would drain it
    }

    reportPerSample (state, blockSize, sampleRate);
}

void processBlock (benchmark::State& state)
{
    processBlockOn (state, std::nullopt);
}

// The three scenarios at 512 samples and 48 kHz, then the moving-bands case at block 32 and at
// 44.1 and 96 kHz.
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

/** The optimised processBlock and the literal formulas on the same input, timed in the same run:
    ns_per_sample is the optimised path, reference_ns_per_sample the literal one, speedup their ratio. */
void sideBySide (benchmark::State& state)
{
    const auto scenario = (Scenario) state.range (0);
    constexpr int blockSize = 512;
    ProcessorHarness h (48000.0, blockSize);

    if (scenario != defaults)
        setAllBandsMoving (h);

    // The reference reads the same apvts, so it follows the parameter values set above.
    ostra::test::ReferencePath reference (h.processor.apvts);
    reference.prepare (48000.0);

    const auto input = ostra::test::makeNoise (blockSize);
    auto buffer = input;
    juce::MidiBuffer midi;
    using Clock = std::chrono::steady_clock;
    Clock::duration optimised {}, literal {};
    int block = 0;

    for (auto _ : state)
    {
        if (scenario == crossoversGliding)
            keepCrossoversGliding (h, block++);

        // Gives the reference exactly the input the optimised path had.
        buffer.makeCopyOf (input, true);
        auto t0 = Clock::now();
        h.processor.processBlock (buffer, midi);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        h.processor.liveFeed.discardFrames();

        buffer.makeCopyOf (input, true);
        auto t2 = Clock::now();
        // Runs at 120 BPM.
        reference.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize, 120.0);
        auto t3 = Clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        optimised += t1 - t0;
        literal += t3 - t2;
        // Only the optimised time reaches Google Benchmark (UseManualTime), so the reported time
        // and ns_per_sample describe that path alone.
        state.SetIterationTime (std::chrono::duration<double> (t1 - t0).count());
    }

    const auto samples = (double) state.iterations() * blockSize;
    const auto optimisedNs = std::chrono::duration<double, std::nano> (optimised).count() / samples;
    const auto literalNs = std::chrono::duration<double, std::nano> (literal).count() / samples;
    state.counters["reference_ns_per_sample"] = literalNs;
    // Above 1 when the optimised path is faster.
    state.counters["speedup"] = literalNs / optimisedNs;
    reportPerSample (state, blockSize, 48000.0);
}

BENCHMARK (processBlock)->Apply (scenarios);
BENCHMARK (sideBySide)->ArgName ("scenario")->Arg (allBandsMoving)->Arg (crossoversGliding)->UseManualTime();

int main (int argc, char** argv)
{
    // Keeps JUCE's GUI subsystem and message manager initialised for the whole of main.
    juce::ScopedJuceInitialiser_GUI juce;

    // All bands moving, steady and gliding, with every target this machine runs: processBlock/avx2...
    for (const auto target : ostra::simd::availableTargets())
        benchmark::RegisterBenchmark ((std::string ("processBlock/") + ostra::simd::targetName (target)).c_str(), processBlockOn, target)
            ->ArgNames ({ "scenario", "block", "rate" })
            ->Args ({ allBandsMoving, 512, 48000 })
            ->Args ({ crossoversGliding, 512, 48000 });

    std::printf ("processBlock runs with the vector target %s\n", ostra::simd::targetName (ostra::simd::preferredTarget()));
    // Called after the per-target registrations, so --benchmark_filter can select them by name.
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
