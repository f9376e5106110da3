#pragma once

#include "PluginProcessor.h"
#include "dsp/Simd.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <optional>
#include <random>

namespace ostra::test
{
/** What prepare receives for a stereo stream at this sample rate. */
inline juce::dsp::ProcessSpec setupAt (double sampleRate, int maximumBlockSize = 512)
{
    return { sampleRate, (juce::uint32) maximumBlockSize, 2 };
}

/** Every stage prepared (or constructed) while this lives runs with the given vector target. */
struct ForcedSimdTarget
{
    explicit ForcedSimdTarget (simd::Target target) { simd::forceTarget (target); }
    ~ForcedSimdTarget() { simd::forceTarget (std::nullopt); }
    ForcedSimdTarget (const ForcedSimdTarget&) = delete;
    ForcedSimdTarget& operator= (const ForcedSimdTarget&) = delete;
};

/** The vector targets this machine runs, each named once on the test's output. */
inline std::vector<simd::Target> targetsToTest (const char* what)
{
    const auto targets = simd::availableTargets();
    std::string names;

    for (const auto t : targets)
        names += std::string (" ") + simd::targetName (t);

    std::printf ("%s with the vector targets:%s\n", what, names.c_str());
    return targets;
}

/** A play head that reports a fixed tempo, or no tempo at all. */
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (std::optional<double> tempoBpm)
        : tempo (tempoBpm) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;

        if (tempo.has_value())
            info.setBpm (*tempo);

        return info;
    }

    std::optional<double> tempo;
};

/** A processor prepared like a host would, with helpers to set plain values and run audio. */
struct ProcessorHarness
{
    explicit ProcessorHarness (double sampleRate = 48000.0, int blockSize = 512)
        : maxBlock (blockSize)
    {
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Sets a parameter to a plain value, as a host or the editor would. */
    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float get (const juce::String& id) const
    {
        return processor.apvts.getRawParameterValue (id)->load();
    }

    /** Pan 0, depth 0, width 100 % for every band, mono lock off, mix 100 %, output 0 dB. */
    void makeNeutral()
    {
        set ("lowMono", 0.0f);

        for (int n = 1; n <= 4; ++n)
        {
            set (bandParameterID (n, "Pan"), 0.0f);
            set (bandParameterID (n, "Depth"), 0.0f);
            set (bandParameterID (n, "Width"), 100.0f);
        }
    }

    /** Processes the whole buffer in place, in blocks of the given size (the last one shorter), as
        a host would. beforeBlock (start, n) runs before each block (automation), afterBlock (start,
        n) after it (checks of what the block published). */
    void process (juce::AudioBuffer<float>& buffer,
                  int blockSize,
                  const std::function<void (int, int)>& beforeBlock = {},
                  const std::function<void (int, int)>& afterBlock = {})
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto n = std::min (blockSize, buffer.getNumSamples() - start);

            if (beforeBlock)
                beforeBlock (start, n);

            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
            processor.processBlock (view, midi);

            if (afterBlock)
                afterBlock (start, n);
        }
    }

    void process (juce::AudioBuffer<float>& buffer) { process (buffer, maxBlock); }

    PluginProcessor processor;
    int maxBlock;
};

/** Stereo white noise in [-amplitude, amplitude], independent channels, fixed seed. */
inline juce::AudioBuffer<float> makeNoise (int numSamples, float amplitude = 0.5f, unsigned seed = 1)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, dist (rng));

    return buffer;
}

/** The same sine in both channels. */
inline juce::AudioBuffer<float> makeSine (int numSamples, double frequency, double sampleRate, float amplitude = 1.0f)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v);
    }

    return buffer;
}

inline float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel, int from = 0)
{
    float worst = 0.0f;

    for (int i = from; i < a.getNumSamples(); ++i)
        worst = std::max (worst, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return worst;
}
} // namespace ostra::test
