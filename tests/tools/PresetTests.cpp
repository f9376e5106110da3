#include "PresetFiles.h"

#include <gtest/gtest.h>

#include <set>

using ostra::presets::factoryPresets;

TEST (FactoryPresets, AreDistinctStatesWithUniqueNamesAndOneLineDescriptions)
{
    std::set<juce::String> names, slugs, states;

    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        EXPECT_TRUE (names.insert (preset.name).second) << "two presets share the name";
        EXPECT_TRUE (slugs.insert (ostra::presets::slugOf (preset)).second) << "two presets share the LV2 file name";
        const juce::String description (preset.description);
        EXPECT_TRUE (description.isNotEmpty() && ! description.containsAnyOf ("\r\n") && description.endsWithChar ('.')) << description;

        // A setting that names no parameter or no valid value throws here, as it would at build time.
        juce::MemoryBlock state;
        ASSERT_NO_THROW (state = ostra::presets::stateOf (preset));
        EXPECT_TRUE (states.insert (state.toBase64Encoding()).second) << "the same state as another preset";
    }

    EXPECT_GE (factoryPresets().size(), 12u);
}

TEST (FactoryPresets, TheManualListsEachWithItsDescription)
{
    const auto manual = juce::File (OSTRA_MANUAL_PATH).loadFileAsString();
    ASSERT_TRUE (manual.isNotEmpty());

    for (const auto& preset : factoryPresets())
        EXPECT_TRUE (manual.contains ("| " + juce::String (preset.name) + " | " + preset.description + " |")) << preset.name;

    EXPECT_TRUE (manual.contains (juce::String ((int) factoryPresets().size()) + " presets come with every installation"));
}
