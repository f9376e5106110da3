#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace ostra
{
/** Pointers to the plain values of every parameter in host order, looked up by ID once (in the
    walk the layout takes), so that the audio thread reads atomics and never searches by string. */
class ParameterValues
{
public:
    /** Looks every parameter of the table up in state; each must exist. */
    explicit ParameterValues (juce::AudioProcessorValueTreeState& state);

    /** The atomic a global parameter, or a band parameter of band index 0..3, lives in. */
    const std::atomic<float>* source (const ParameterDeclaration& entry, int bandIndex = 0) const noexcept
    {
        return values[(size_t) params::indexOf (entry, bandIndex)];
    }

    /** Relaxed read of the plain value. */
    float plain (const ParameterDeclaration& entry, int bandIndex = 0) const noexcept
    {
        return source (entry, bandIndex)->load (std::memory_order_relaxed);
    }

    /** The value as the audio path takes it: the entry's engine scale applied. */
    float engine (const ParameterDeclaration& entry, int bandIndex = 0) const noexcept
    {
        return entry.engineValue (plain (entry, bandIndex));
    }

    /** A toggle's state. */
    bool isOn (const ParameterDeclaration& entry, int bandIndex = 0) const noexcept
    {
        jassert (entry.scale == EngineScale::onOff);
        return engine (entry, bandIndex) != 0.0f;
    }

    /** Fills each of a stage's band settings from its parameter, for the four bands. */
    template <typename Settings, typename Value, size_t numSettings>
    void fill (Settings& settings, const std::array<BandSetting<Settings, Value>, numSettings>& fromParameters) const noexcept
    {
        for (const auto& binding : fromParameters)
            for (int b = 0; b < numBands; ++b)
                (settings.*binding.setting)[(size_t) b] = (Value) engine (*binding.parameter, b);
    }

private:
    std::array<const std::atomic<float>*, params::count> values {};
};
} // namespace ostra
