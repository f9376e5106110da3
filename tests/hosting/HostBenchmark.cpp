// What the plug-in costs in a host, beside another LV2 of its kind in the same run: the built LV2
// and Calf Pulsator (Debian's calf-plugins: one band, stereo auto-pan), each loaded through JUCE's
// LV2 hosting with its default settings, one 512-frame block of stereo noise at 48 kHz after the
// other. Run it with: OstraHostTests --benchmark [Google Benchmark options]

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::String& folder, const juce::String& uri)
{
    static juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (folder), true, false);
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);

    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}

/** ns per stereo sample of ours and of Calf Pulsator, block by block in turn; ratio = ours / Calf's. */
void lv2BesideCalfPulsator (benchmark::State& state)
{
    // OSTRA_HOST_LV2_FOLDER names another build's bundles, as for the tests.
    const auto* folder = std::getenv ("OSTRA_HOST_LV2_FOLDER");
    auto ours = loadLv2 (folder != nullptr && *folder != 0 ? juce::String::fromUTF8 (folder) : juce::String (OSTRA_LV2_FOLDER), OSTRA_LV2_URI);
    auto calf = loadLv2 ("/usr/lib/lv2", "http://calf.sourceforge.net/plugins/Pulsator");

    if (ours == nullptr || calf == nullptr)
    {
        state.SkipWithError (ours == nullptr ? "the built LV2 does not load" : "Calf Pulsator (calf-plugins) does not load");
        return;
    }

    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, noise (rng));

    juce::MidiBuffer midi;
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime {}, calfTime {};

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        const auto t0 = Clock::now();
        ours->processBlock (buffer, midi);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        buffer.makeCopyOf (input, true);
        const auto t2 = Clock::now();
        calf->processBlock (buffer, midi);
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        oursTime += t1 - t0;
        calfTime += t3 - t2;
        state.SetIterationTime (std::chrono::duration<double> (t1 - t0).count());
    }

    const auto samples = (double) state.iterations() * blockSize;
    const auto oursNs = std::chrono::duration<double, std::nano> (oursTime).count() / samples;
    const auto calfNs = std::chrono::duration<double, std::nano> (calfTime).count() / samples;
    state.counters["ns_per_sample"] = oursNs;
    state.counters["calf_ns_per_sample"] = calfNs;
    state.counters["ratio"] = oursNs / calfNs;
    state.counters["x_realtime"] = 1.0e9 / sampleRate / oursNs;
}
} // namespace

BENCHMARK (lv2BesideCalfPulsator)->UseManualTime();

/** Runs the benchmarks with these arguments (the first is the program's name). */
int runHostBenchmarks (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
