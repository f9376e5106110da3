#pragma once

#include "FactoryPresets.h"

#include <juce_core/juce_core.h>

namespace ostra::presets
{
/** The plug-in's state for the preset, as `getStateInformation` writes it: what the standalone's
    "Load a saved state..." and `ostra render --state` read. */
juce::MemoryBlock stateOf (const FactoryPreset& preset);

/** A lower-case file name stem, e.g. "Mono Bass, Moving Highs" -> "mono-bass-moving-highs". */
juce::String slugOf (const FactoryPreset& preset);

/** A VST3 preset file: the "VST3" header naming our component's class, the state as the
    component chunk, a meta-info chunk with the name, and the chunk list. */
juce::MemoryBlock vstPresetOf (const FactoryPreset& preset, const juce::MemoryBlock& state);

/** The preset's own Turtle file inside the LV2 bundle: a pset:Preset holding the state in the
    property JUCE's LV2 wrapper restores from. */
juce::String lv2PresetTtlOf (const FactoryPreset& preset, const juce::MemoryBlock& state, const juce::String& pluginUri);

/** The manifest entries announcing every preset's file to LV2 hosts. */
juce::String lv2ManifestEntries (const juce::String& pluginUri);
} // namespace ostra::presets
