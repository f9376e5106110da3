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

    /** The atomic a global parameter, or a band parameter of band index 0..3, lives in; its host
        index is known at compile time. */
    template <const ParameterDeclaration& entry>
    const std::atomic<float>* source (int bandIndex = 0) const noexcept
    {
        constexpr auto first = params::indexOf (entry, 0);
        constexpr auto stride = params::indexOf (entry, 1) - first; // 0 for a global one
        static_assert (first >= 0, "a parameter of the table");
        return values[(size_t) (first + stride * bandIndex)];
    }

    /** Relaxed read of the plain value. */
    template <const ParameterDeclaration& entry>
    float plain (int bandIndex = 0) const noexcept
    {
        return source<entry> (bandIndex)->load (std::memory_order_relaxed);
    }

    /** The value as the audio path takes it: the entry's engine scale applied. */
    template <const ParameterDeclaration& entry>
    float engine (int bandIndex = 0) const noexcept
    {
        return entry.engineValue (plain<entry> (bandIndex));
    }

    /** A switch's state. */
    template <const ParameterDeclaration& entry>
    bool isOn (int bandIndex = 0) const noexcept
    {
        static_assert (entry.scale == EngineScale::onOff, "a switch");
        return engine<entry> (bandIndex) != 0.0f;
    }

    /** Fills each of a stage's band settings from its parameter, for the four bands. */
    template <typename Settings, typename Value, size_t numSettings>
    void fill (Settings& settings, const std::array<BandSetting<Settings, Value>, numSettings>& fromParameters) const noexcept
    {
        for (const auto& binding : fromParameters)
        {
            for (int b = 0; b < numBands; ++b)
            {
                const auto plainValue = values[(size_t) (binding.firstIndex + b * (int) params::perBand.size())]->load (std::memory_order_relaxed);
                (settings.*binding.setting)[(size_t) b] = (Value) binding.parameter->engineValue (plainValue);
            }
        }
    }

private:
    std::array<const std::atomic<float>*, params::count> values {};
};
} // namespace ostra
