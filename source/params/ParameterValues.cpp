#include "ParameterValues.h"

#include "ParameterTable.h"

namespace ostra
{
namespace
{
    const std::atomic<float>* lookUp (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        auto* value = state.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    }
} // namespace

ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& state)
{
    for (int k = 0; k < numCrossovers; ++k)
        crossovers[(size_t) k] = lookUp (state, crossoverParameterID (k + 1));

    mix = lookUp (state, params::mix.id);
    output = lookUp (state, params::output.id);
    sync = lookUp (state, params::sync.id);
    lowMono = lookUp (state, params::lowMono.id);

    for (int b = 0; b < numBands; ++b)
    {
        auto& band = bands[(size_t) b];
        const auto n = b + 1;
        band.pan = lookUp (state, bandParameterID (n, params::pan));
        band.depth = lookUp (state, bandParameterID (n, params::depth));
        band.rate = lookUp (state, bandParameterID (n, params::rate));
        band.phase = lookUp (state, bandParameterID (n, params::phase));
        band.width = lookUp (state, bandParameterID (n, params::width));
        band.shape = lookUp (state, bandParameterID (n, params::shape));
        band.division = lookUp (state, bandParameterID (n, params::division));
        band.bypass = lookUp (state, bandParameterID (n, params::bypass));
        band.solo = lookUp (state, bandParameterID (n, params::solo));
    }
}
} // namespace ostra
