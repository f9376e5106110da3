#include "ParameterValues.h"

#include <algorithm>

namespace ostra
{
ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& state)
{
    size_t index = 0;
    forEachParameter ([&] (const ParameterDeclaration&, const juce::String& id, int)
                      { values[index++] = state.getRawParameterValue (id); });

    // Every parameter of the table is in the tree.
    jassert (std::find (values.begin(), values.end(), nullptr) == values.end());
}
} // namespace ostra
