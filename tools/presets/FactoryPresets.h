#pragma once

#include <vector>

namespace ostra::presets
{
/** A factory preset: the defaults with some parameters changed. */
struct FactoryPreset
{
    const char* name; ///< what hosts list; also the file name
    const char* description; ///< one line for preset browsers
    std::vector<const char*> settings; ///< "ID=VALUE" as `ostra render --set` takes them
};

/** Every factory preset, in the order hosts list them. The one source of the files that ship. */
const std::vector<FactoryPreset>& factoryPresets();
} // namespace ostra::presets
