#include "ParameterValues.h"

#include "ParameterIDs.h"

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

    mix = lookUp (state, ids::mix);
    output = lookUp (state, ids::output);
    sync = lookUp (state, ids::sync);
    lowMono = lookUp (state, ids::lowMono);

    for (int b = 0; b < numBands; ++b)
    {
        auto& band = bands[(size_t) b];
        const auto n = b + 1;
        band.pan = lookUp (state, bandParameterID (n, ids::pan));
        band.depth = lookUp (state, bandParameterID (n, ids::depth));
        band.rate = lookUp (state, bandParameterID (n, ids::rate));
        band.phase = lookUp (state, bandParameterID (n, ids::phase));
        band.width = lookUp (state, bandParameterID (n, ids::width));
        band.shape = lookUp (state, bandParameterID (n, ids::shape));
        band.division = lookUp (state, bandParameterID (n, ids::division));
        band.bypass = lookUp (state, bandParameterID (n, ids::bypass));
        band.solo = lookUp (state, bandParameterID (n, ids::solo));
    }
}
} // namespace ostra
