#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace ostra
{
/** Pointers to the plain values of all 43 parameters, looked up by ID once, so that the audio
    thread reads atomics and never searches by string. */
struct ParameterValues
{
    struct Band
    {
        const std::atomic<float>* pan = nullptr;
        const std::atomic<float>* depth = nullptr;
        const std::atomic<float>* rate = nullptr;
        const std::atomic<float>* phase = nullptr;
        const std::atomic<float>* width = nullptr;
        const std::atomic<float>* shape = nullptr;
        const std::atomic<float>* division = nullptr;
        const std::atomic<float>* bypass = nullptr;
        const std::atomic<float>* solo = nullptr;
    };

    /** Looks every parameter up in state; all 43 must exist. */
    explicit ParameterValues (juce::AudioProcessorValueTreeState& state);

    std::array<const std::atomic<float>*, numCrossovers> crossovers {};
    const std::atomic<float>* mix = nullptr;
    const std::atomic<float>* output = nullptr;
    const std::atomic<float>* sync = nullptr;
    const std::atomic<float>* lowMono = nullptr;
    std::array<Band, numBands> bands {};
};

/** Relaxed read of a plain parameter value. */
inline float load (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}

/** A bool parameter counts as on at 0.5 and above. */
inline bool isOn (const std::atomic<float>* value) noexcept
{
    return load (value) >= 0.5f;
}
} // namespace ostra
